#pragma once
// Turns real elapsed time into whole logic steps of a fixed length. Time left over carries into the next
// call; after a stall at most `maxCatchUp` steps are due, so a hitch never fast-forwards the game.
namespace eng {

class FixedStep {
public:
    static constexpr double kDefaultStep = 1.0 / 60;
    static constexpr int kDefaultMaxCatchUp = 4;

    explicit FixedStep(double step = kDefaultStep, int maxCatchUp = kDefaultMaxCatchUp);

    // The steps due at `nowSeconds` (any monotonic clock). The first call after construction or
    // restart() starts the clock and makes one step due, so the first frame shows at once.
    int advance(double nowSeconds);
    // Forgets the time since the last call (after a pause nothing is caught up).
    void restart() {
        started_ = false;
        catchUp_ = false;
    }
    // The next advance makes every step of the time since the last call due, however many (the
    // caller knows those steps were quiet, so running them late in one go shows nothing different).
    void catchUpNext() { catchUp_ = true; }
    // Seconds until the next step is due.
    double untilNextStep() const;
    double step() const { return step_; }
    void setStep(double seconds);

private:
    double step_;
    int maxCatchUp_;
    double last_ = 0;
    double carried_ = 0; // elapsed time not yet turned into steps, below one step
    bool started_ = false;
    bool catchUp_ = false;
};

} // namespace eng

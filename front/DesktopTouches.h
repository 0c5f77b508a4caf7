#pragma once
// Turns the mouse, pinned fingers and a real touchscreen into touches with distinct small ids. The left
// button is touch 0. A right click pins a stationary finger at that point and a right click on a pinned
// finger lifts it, so a mouse user can hold several fingers and pinch (pin one, drag another). SDL's
// finger events become touches too, with ids of their own.
#include "engine/core/Geometry.h"
#include "front/TouchDispatch.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace front {

enum class TouchPhase;

class DesktopTouches {
public:
    using Sink = std::function<void(TouchPhase phase, int id, const eng::Vec2& ui)>;
    // Straight to the game (DispatchTouch) unless a sink is given (tests record them).
    explicit DesktopTouches(Sink sink = DispatchTouch) : sink_(std::move(sink)) {}

    static constexpr int kMouseId = 0;
    // A right click this close (UI points) to a pinned finger lifts it.
    static constexpr float kPinRadius = 12;

    void mouseDown(const eng::Vec2& ui);
    void mouseMove(const eng::Vec2& ui);
    void mouseUp(const eng::Vec2& ui);
    void rightClick(const eng::Vec2& ui);
    void fingerDown(int64_t finger, const eng::Vec2& ui);
    void fingerMove(int64_t finger, const eng::Vec2& ui);
    void fingerUp(int64_t finger, const eng::Vec2& ui);
    // Lifts every touch (the window lost focus).
    void releaseAll();

    bool mouseDown() const { return mouseDown_; }
    // Where the pinned fingers are, for the on-screen markers.
    std::vector<eng::Vec2> pinnedPoints() const;

private:
    int freeId() const;

    Sink sink_;
    bool mouseDown_ = false;
    eng::Vec2 mousePoint_;
    std::map<int, eng::Vec2> pinned_;                      // id -> point
    std::map<int64_t, std::pair<int, eng::Vec2>> fingers_; // SDL finger -> id, point
};

} // namespace front

#pragma once
// Per-frame functions. Each target's functions run once per frame in the order they were scheduled; a
// paused target's functions are skipped. Scheduling and unscheduling from inside a function is safe.
#include "engine/core/Ref.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Scheduler {
public:
    using Function = std::function<void(float)>;
    // What a function does between the events that reach the game (input, answers): one that polls
    // reacts to them and to its own timers, and a host that sees its screen stand still may run it
    // late, in a batch; one that animates changes something every frame, so no frame may be skipped.
    enum class Pace { Polls, Animates };

    // Schedules fn under key for target (replacing an earlier one of the same key). `paused` matches
    // the target's state: a node that is not in a running scene starts paused.
    void schedule(Ref* target, const std::string& key, Function fn, bool paused = false,
                  Pace pace = Pace::Polls);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAll(Ref* target);
    bool isScheduled(Ref* target, const std::string& key) const;
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);

    void update(float dt);
    void clear();
    // Whether a function that animates runs (not paused).
    bool animating() const;

private:
    struct Entry {
        Ref* target;
        std::string key;
        Function fn;
        bool paused;
        Pace pace = Pace::Polls;
        bool removed = false;
    };
    void compact();
    std::vector<std::shared_ptr<Entry>> entries_;
    int updating_ = 0; // removals only mark entries while an update walks them
};

} // namespace eng

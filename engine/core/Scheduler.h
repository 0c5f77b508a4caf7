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

    // Schedules fn under key for target (replacing an earlier one of the same key). `paused` matches
    // the target's state: a node that is not in a running scene starts paused.
    void schedule(Ref* target, const std::string& key, Function fn, bool paused = false);
    void unschedule(Ref* target, const std::string& key);
    void unscheduleAll(Ref* target);
    bool isScheduled(Ref* target, const std::string& key) const;
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);

    void update(float dt);
    void clear();

private:
    struct Entry {
        Ref* target;
        std::string key;
        Function fn;
        bool paused;
        bool removed = false;
    };
    void compact();
    std::vector<std::shared_ptr<Entry>> entries_;
    int updating_ = 0; // removals only mark entries while an update walks them
};

} // namespace eng

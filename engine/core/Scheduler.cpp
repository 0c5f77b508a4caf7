/*
 * Keeps a list of per-frame functions and runs the live ones in list order on each update. Removal
 * happens in two steps: entries are first marked, then erased by compact(), which waits while an
 * update is walking the list. Lookups therefore skip marked entries. Targets are held as plain
 * pointers, compared but not retained, so a target has to be unscheduled before it dies.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

namespace eng {

// Replacing a key marks the old entry and appends a new one, so the function loses its place and
// runs after those already listed.
void Scheduler::schedule(Ref* target, const std::string& key, Function fn, bool paused, Pace pace) {
    if (!target || !fn) return;
    unschedule(target, key);
    // Appended: a function scheduled during an update runs from the next frame.
    entries_.push_back(std::make_shared<Entry>(Entry{target, key, std::move(fn), paused, pace}));
}

bool Scheduler::animating() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const std::shared_ptr<Entry>& e) {
        return !e->removed && !e->paused && e->pace == Pace::Animates;
    });
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    for (auto& e : entries_)
        if (!e->removed && e->target == target && e->key == key) e->removed = true;
    compact();
}

void Scheduler::unscheduleAll(Ref* target) {
    for (auto& e : entries_)
        if (e->target == target) e->removed = true;
    compact();
}

bool Scheduler::isScheduled(Ref* target, const std::string& key) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const std::shared_ptr<Entry>& e) {
        return !e->removed && e->target == target && e->key == key;
    });
}

// Touches only the entries present now; one scheduled later starts with the paused flag its caller
// passes.
void Scheduler::pauseTarget(Ref* target) {
    for (auto& e : entries_)
        if (e->target == target) e->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    for (auto& e : entries_)
        if (e->target == target) e->paused = false;
}

void Scheduler::update(float dt) {
    ++updating_;
    // Fixed before the walk: with three entries, a fourth appended by the first function sits at
    // index 3 and is not reached.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        // Held by value: the function may unschedule itself or delete its target.
        std::shared_ptr<Entry> entry = entries_[i];
        // Read at the entry's turn, so an earlier function can still remove or pause a later one
        // within the same update.
        if (entry->removed || entry->paused) continue;
        entry->fn(dt);
    }
    --updating_;
    compact();
}

void Scheduler::clear() {
    for (auto& e : entries_) e->removed = true;
    compact();
}

void Scheduler::compact() {
    // A depth count rather than a flag: if a function calls update() itself, the inner call must
    // not erase entries under the outer walk.
    if (updating_ > 0) return;
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->removed; });
}

} // namespace eng

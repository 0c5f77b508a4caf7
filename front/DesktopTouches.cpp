/*
 * Keeps a record of each held touch (the mouse flag, pins by id, fingers by SDL id) and reports
 * changes to the sink. A Began's id stays with the touch until its Ended, and a move or release
 * without a matching press is dropped. Records are updated before the sink is called.
 */
#include "front/DesktopTouches.h"

#include "front/ControllerPointer.h"
#include "front/ScriptRunner.h"

namespace front {

// Smallest id above the mouse's that no pin, finger or controller pointer uses. With 1 pinned and
// 2 on a finger it gives 3, or 4 if 3 is kTouchId.
int DesktopTouches::freeId() const {
    for (int id = kMouseId + 1;; ++id) {
        bool used = pinned_.count(id) != 0 || id == ControllerPointer::kTouchId;
        for (const auto& [finger, entry] : fingers_) used = used || entry.first == id;
        if (!used) return id;
    }
}

void DesktopTouches::mouseDown(const eng::Vec2& ui) {
    if (mouseDown_) return;
    mouseDown_ = true;
    mousePoint_ = ui;
    sink_(TouchPhase::Began, kMouseId, ui);
}

void DesktopTouches::mouseMove(const eng::Vec2& ui) {
    if (!mouseDown_ || ui == mousePoint_) return;
    mousePoint_ = ui;
    sink_(TouchPhase::Moved, kMouseId, ui);
}

void DesktopTouches::mouseUp(const eng::Vec2& ui) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    sink_(TouchPhase::Ended, kMouseId, ui);
}

void DesktopTouches::rightClick(const eng::Vec2& ui) {
    for (auto it = pinned_.begin(); it != pinned_.end(); ++it) {
        // With a pin at (100,100), a click at (109,100) is 9 away and lifts it; one at (113,100)
        // is 13 away and pins another. Where pins overlap, the lowest id goes.
        if ((it->second - ui).length() <= kPinRadius) {
            const int id = it->first;
            const eng::Vec2 at = it->second;
            pinned_.erase(it);
            sink_(TouchPhase::Ended, id, at);
            return;
        }
    }
    const int id = freeId();
    pinned_[id] = ui;
    sink_(TouchPhase::Began, id, ui);
}

void DesktopTouches::fingerDown(int64_t finger, const eng::Vec2& ui) {
    if (fingers_.count(finger)) return;
    const int id = freeId();
    fingers_[finger] = {id, ui};
    sink_(TouchPhase::Began, id, ui);
}

void DesktopTouches::fingerMove(int64_t finger, const eng::Vec2& ui) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end() || it->second.second == ui) return;
    it->second.second = ui;
    sink_(TouchPhase::Moved, it->second.first, ui);
}

void DesktopTouches::fingerUp(int64_t finger, const eng::Vec2& ui) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    const int id = it->second.first;
    const eng::Vec2 at = ui; // ui may be the entry erased below (releaseAll)
    fingers_.erase(it);
    sink_(TouchPhase::Ended, id, at);
}

void DesktopTouches::releaseAll() {
    if (mouseDown_) mouseUp(mousePoint_);
    // Taking the first pin afresh on each pass keeps the loop valid even if the sink changes the
    // map.
    while (!pinned_.empty()) {
        auto it = pinned_.begin();
        const int id = it->first;
        const eng::Vec2 at = it->second;
        pinned_.erase(it);
        sink_(TouchPhase::Ended, id, at);
    }
    while (!fingers_.empty()) fingerUp(fingers_.begin()->first, fingers_.begin()->second.second);
}

std::vector<eng::Vec2> DesktopTouches::pinnedPoints() const {
    std::vector<eng::Vec2> out;
    for (const auto& [id, point] : pinned_) out.push_back(point);
    return out;
}

} // namespace front

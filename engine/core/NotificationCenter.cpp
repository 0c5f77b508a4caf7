#include "engine/core/NotificationCenter.h"

#include <algorithm>

namespace eng {

NotificationCenter& NotificationCenter::instance() {
    static auto* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(void* owner, const std::string& name, std::function<void(Ref*)> fn) {
    if (!fn) return;
    observers_.push_back(Observer{owner, name, std::move(fn), nextId_++});
}

void NotificationCenter::removeObservers(void* owner) {
    std::erase_if(observers_, [owner](const Observer& o) { return o.owner == owner; });
}

void NotificationCenter::post(const std::string& name, Ref* object) {
    // Observers may add or remove observers (themselves included) while the post runs: walk the ids
    // that matched at the start and skip any that are gone by their turn.
    std::vector<unsigned long> ids;
    for (const Observer& o : observers_)
        if (o.name == name) ids.push_back(o.id);
    for (unsigned long id : ids) {
        auto it = std::find_if(observers_.begin(), observers_.end(),
                               [id](const Observer& o) { return o.id == id; });
        if (it == observers_.end()) continue;
        std::function<void(Ref*)> fn = it->fn;
        fn(object);
    }
}

} // namespace eng

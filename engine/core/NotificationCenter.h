/*
 * Observers sit in one list in order of registration; each gets its own id, by which post finds it
 * again, while the owner pointer is only compared, never followed.
 */
#pragma once
// Named notifications with observers, main thread only.
#include "engine/core/Ref.h"
#include <functional>
#include <string>
#include <vector>

namespace eng {

class NotificationCenter {
public:
    static NotificationCenter& instance();
    void addObserver(void* owner, const std::string& name, std::function<void(Ref*)> fn);
    void removeObservers(void* owner);
    void post(const std::string& name, Ref* object = nullptr);

private:
    struct Observer {
        void* owner;
        std::string name;
        std::function<void(Ref*)> fn;
        unsigned long id = 0;
    };
    std::vector<Observer> observers_;
    unsigned long nextId_ = 1;
};

} // namespace eng

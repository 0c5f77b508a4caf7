#include "engine/core/Ref.h"

#include <cassert>
#include <vector>

namespace eng {

namespace {
// Never destroyed: objects still pending at exit stay reachable, and nothing depends on the order of
// static destruction.
std::vector<Ref*>& pool() {
    static auto* objects = new std::vector<Ref*>;
    return *objects;
}
} // namespace

Ref::~Ref() = default;

void Ref::release() {
    assert(refCount_ > 0 && "release of a dead object");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) {
    if (object) pool().push_back(object);
}

void AutoreleasePool::drain() {
    // A destructor may autorelease more objects; keep going until nothing is left.
    std::vector<Ref*> batch;
    while (!pool().empty()) {
        batch.clear();
        batch.swap(pool());
        for (Ref* object : batch) object->release();
    }
}

size_t AutoreleasePool::pendingCount() {
    return pool().size();
}

} // namespace eng

#pragma once
// Intrusive reference counting. create() functions return autoreleased objects (count 1, owned by the
// pool until the end of the frame); a parent that keeps one retains it. Long-lived references in game
// code are RefPtr members, never hand-written retain/release pairs.
// A create() never returns null, so its callers do not check; the few that can fail (a picture that
// did not load) say so where they are declared, and their callers check.
#include <cstddef>
#include <utility>

namespace eng {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    // Hands one reference to the autorelease pool, which drops it when it drains (end of frame).
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

// Autoreleases a freshly constructed object; the usual tail of a create() function.
template <class T> T* autoreleased(T* object) {
    if (object) object->autorelease();
    return object;
}

class AutoreleasePool {
public:
    static void add(Ref* object);
    // Releases every object handed over since the last drain. Runs after each frame.
    static void drain();
    static size_t pendingCount();
};

// Owning smart pointer for Ref objects: retains on store, releases on reset or destruction.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : ptr_(p) { if (ptr_) ptr_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.ptr_) {}
    RefPtr(RefPtr&& o) noexcept : ptr_(o.ptr_) { o.ptr_ = nullptr; }
    template <class U> RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& o) { reset(o.ptr_); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { T* old = ptr_; ptr_ = o.ptr_; o.ptr_ = nullptr; if (old) old->release(); }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = ptr_;
        ptr_ = p;
        if (old) old->release();
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    operator T*() const { return ptr_; }

private:
    T* ptr_ = nullptr;
};

// Takes over the one reference that a freshly made object starts with (`new T`, or a maker that hands
// the caller its object), so the RefPtr is its only owner: RefPtr<Room> room = adopt(new Room(...)).
template <class T> RefPtr<T> adopt(T* fresh) {
    RefPtr<T> ref(fresh);
    if (fresh) fresh->release();
    return ref;
}

} // namespace eng

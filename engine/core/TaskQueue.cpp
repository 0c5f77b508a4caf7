#include "engine/core/TaskQueue.h"

#include <mutex>
#include <thread>
#include <vector>

namespace eng {

namespace {
struct MainThreadQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> tasks;
    bool marked = false;
    std::thread::id mainThread;
};

// Never destroyed: a worker may still post while the process exits.
MainThreadQueue& queue() {
    static auto* q = new MainThreadQueue;
    return *q;
}
} // namespace

void PostToMainThread(std::function<void()> task) {
    if (!task) return;
    MainThreadQueue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.tasks.push_back(std::move(task));
}

void DrainMainThreadTasks() {
    MarkMainThread();
    MainThreadQueue& q = queue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.tasks);
    }
    // Outside the lock: a task may post more, which run on the next drain.
    for (auto& task : batch) task();
}

bool MainThreadTasksPending() {
    MainThreadQueue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return !q.tasks.empty();
}

void MarkMainThread() {
    MainThreadQueue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.marked) {
        q.marked = true;
        q.mainThread = std::this_thread::get_id();
    }
}

bool IsMainThread() {
    MainThreadQueue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.marked && q.mainThread == std::this_thread::get_id();
}

} // namespace eng

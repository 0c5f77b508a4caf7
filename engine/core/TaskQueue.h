#pragma once
// Work handed from worker threads (sockets, HTTP) to the main thread. The director drains the queue at
// the start of every frame; tasks run in the order they were posted.
#include <functional>

namespace eng {
void PostToMainThread(std::function<void()> task);
// Runs every task posted so far. Main thread only.
void DrainMainThreadTasks();
// Whether a task waits for the next drain.
bool MainThreadTasksPending();
// The thread that first called DrainMainThreadTasks (or MarkMainThread) is the main thread.
void MarkMainThread();
bool IsMainThread();
} // namespace eng

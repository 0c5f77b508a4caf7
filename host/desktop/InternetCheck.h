#pragma once
// Is the game server reachable? A TCP connect within one second, the answer kept for ten. The first
// question waits for its answer; later refreshes run on a worker while the last answer stands. A front
// end may force the answer (the play-script runner, --online, --offline).
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class InternetCheck {
public:
    InternetCheck(std::string host, int port);
    ~InternetCheck();

    bool IsConnected();
    void SetForced(std::optional<bool> answer) { forced_ = answer; }
    std::optional<bool> Forced() const { return forced_; }

    // One connect attempt, waiting at most timeoutMs.
    static bool CanConnect(const std::string& host, int port, int timeoutMs);

private:
    void StartRefresh();

    std::string host_;
    int port_;
    std::optional<bool> forced_;
    std::mutex mutex_;
    std::optional<bool> answer_;
    std::chrono::steady_clock::time_point answeredAt_;
    std::thread worker_;
    std::atomic<bool> refreshing_{false};
};

#pragma once
// The answer a load balancer reads at kHealthPath on the HTTP side: 200 while the database answers,
// 503 when it does not (take this process out of rotation). The database is asked on a connection of
// the probe's own, once a second and with a deadline, so that a database that stalls shows here within
// the deadline even while every worker is stuck in it. The body also says how many requests timed out
// or were failed by the database in the last interval.
#include "server/GameStore.h"
#include "server/HttpContent.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

inline constexpr char kHealthPath[] = "/health";

struct HealthStatus {
    bool databaseAnswers = true;
    uint64_t timedOut = 0; // requests closed unanswered on the database time-out, in the interval
    uint64_t failed = 0;   // requests the database failed, in the interval
    int intervalSeconds = 0;
};

HttpReply HealthReply(const HealthStatus& status);

// Requests per second slot over the last kSeconds, shared by the loop (counting) and the HTTP side.
class FailureCounts {
public:
    static constexpr int kSeconds = 10;
    void CountTimedOut() { Count(true); }
    void CountFailed() { Count(false); }
    // Over the last kSeconds, this second included.
    void Sum(uint64_t& timedOut, uint64_t& failed) const;

private:
    struct Slot {
        int64_t second = -1;
        uint64_t timedOut = 0, failed = 0;
    };
    void Count(bool timedOut);
    mutable std::mutex mutex_;
    Slot slots_[kSeconds];
};

class HealthProbe {
public:
    static constexpr int kIntervalMs = 1000;
    using StoreFactory = std::function<std::unique_ptr<GameStore>(std::string& error)>;
    using Clock = std::chrono::steady_clock;

    HealthProbe() = default;
    ~HealthProbe() { Stop(); }
    HealthProbe(const HealthProbe&) = delete;
    HealthProbe& operator=(const HealthProbe&) = delete;

    // Opens the probe's own store and starts asking it; deadlineMs bounds each answer.
    bool Start(const StoreFactory& factory, int deadlineMs, std::string& error);
    void Stop();
    // The last probe answered in time, and the one in flight (if any) is not past its deadline.
    bool DatabaseAnswers() const;

private:
    void Run();

    std::unique_ptr<GameStore> store_;
    int deadlineMs_ = 1000;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool lastAnswered_ = true;
    bool inFlight_ = false;
    Clock::time_point askedAt_{};
};

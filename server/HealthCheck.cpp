/*
 * A thread of its own asks the database through a separate store at a steady interval, and readers
 * judge the database by the last outcome and by how long the question in flight has waited. Both
 * are kept under one mutex, which is free while the question is out. Failures are counted apart
 * from that, in a ring of one-second slots.
 */
#include "server/HealthCheck.h"

#include <ctime>

HttpReply HealthReply(const HealthStatus& status) {
    HttpReply reply;
    reply.status = status.databaseAnswers ? 200 : 503;
    reply.contentType = "application/json";
    reply.body =
        std::string(status.databaseAnswers ? "{\"status\":\"ok\",\"database\":\"ok\""
                                           : "{\"status\":\"unavailable\",\"database\":\"unreachable\"") +
        ",\"timed_out\":" + std::to_string(status.timedOut) + ",\"failed\":" + std::to_string(status.failed) +
        ",\"interval_s\":" + std::to_string(status.intervalSeconds) + "}\n";
    return reply;
}

namespace {
int64_t NowSecond() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void FailureCounts::Count(bool timedOut) {
    const int64_t second = NowSecond();
    std::lock_guard<std::mutex> lock(mutex_);
    // Seconds 3 and 13 share slot 3; the stamp tells them apart, so an old count is cleared by the
    // first failure that reuses its slot.
    Slot& slot = slots_[second % kSeconds];
    if (slot.second != second) slot = Slot{second, 0, 0};
    ++(timedOut ? slot.timedOut : slot.failed);
}

void FailureCounts::Sum(uint64_t& timedOut, uint64_t& failed) const {
    const int64_t now = NowSecond();
    timedOut = failed = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Slot& slot : slots_) {
        // Slots not reused since they aged are still filled: at second 100, stamps 91 to 100 count
        // and 90 does not.
        if (slot.second <= now - kSeconds) continue;
        timedOut += slot.timedOut;
        failed += slot.failed;
    }
}

bool HealthProbe::Start(const StoreFactory& factory, int deadlineMs, std::string& error) {
    store_ = factory(error);
    if (!store_) return false;
    deadlineMs_ = deadlineMs;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void HealthProbe::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool HealthProbe::DatabaseAnswers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A question that hangs turns the answer to false at its deadline, before Run gets its result.
    if (inFlight_ && Clock::now() - askedAt_ >= std::chrono::milliseconds(deadlineMs_)) return false;
    return lastAnswered_;
}

void HealthProbe::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        inFlight_ = true;
        askedAt_ = Clock::now();
        // Holding the lock through the ping would make DatabaseAnswers and Stop wait for the
        // database.
        lock.unlock();
        const bool answered = store_->PingWithin(deadlineMs_);
        lock.lock();
        inFlight_ = false;
        // An answer that came late still means the database was not answering in time.
        lastAnswered_ = answered && Clock::now() - askedAt_ < std::chrono::milliseconds(deadlineMs_);
        // The predicate lets Stop end the pause at once.
        wake_.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [this] { return stopping_; });
    }
}

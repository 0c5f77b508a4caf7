#include "server/StoreWorkers.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

StoreWorkers::~StoreWorkers() {
    Stop();
    if (doneEvent_ >= 0) close(doneEvent_);
}

bool StoreWorkers::Start(int count, const StoreFactory& factory, std::string& error) {
    doneEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (doneEvent_ < 0) {
        error = "eventfd failed";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Worker>();
        worker->store = factory(error);
        if (!worker->store) return false;
        worker->handler = std::make_unique<RequestHandler>(worker->store.get(), config_);
        workers_.push_back(std::move(worker));
    }
    // Threads start only once every store is open, so a failing factory returns with none running
    // and workers_ no longer grows under them.
    for (auto& worker : workers_) worker->thread = std::thread([this, w = worker.get()] { Run(*w); });
    return true;
}

void StoreWorkers::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        reads_.clear();
        writes_.clear();
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        if (worker->thread.joinable()) worker->thread.join();
}

void StoreWorkers::Submit(StoreJob job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        (job.writes ? writes_ : reads_).push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<StoreDone> StoreWorkers::TakeDone() {
    uint64_t count = 0;
    // The read resets the event and must come before the swap. A group finishing in between sets
    // it again, at worst causing a call that finds nothing; the other order could clear the signal
    // of results still in the list.
    [[maybe_unused]] ssize_t n = read(doneEvent_, &count, sizeof count);
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<StoreDone> done;
    done.swap(done_);
    return done;
}

void StoreWorkers::SetHealthy(Worker& worker, bool healthy) {
    // unhealthy_ counts workers, not failures: two failures in a row by one worker add 1.
    if (worker.healthy == healthy) return;
    worker.healthy = healthy;
    unhealthy_ += healthy ? -1 : 1;
}

std::vector<StoreJob> StoreWorkers::TakeGroup(Worker& worker, size_t maxGroup) {
    std::vector<StoreJob> group;
    const auto take = [&](std::deque<StoreJob>& from) {
        while (!from.empty() && group.size() < maxGroup) {
            group.push_back(std::move(from.front()));
            from.pop_front();
        }
    };
    // A lone worker could not serve the reads during the writes' commit anyway: one group, one commit.
    if (workers_.size() == 1) {
        take(reads_);
        take(writes_);
        return group;
    }
    worker.servedReads = !reads_.empty() && (writes_.empty() || !worker.servedReads);
    take(worker.servedReads ? reads_ : writes_);
    return group;
}

void StoreWorkers::Run(Worker& worker) {
    GameStore& store = *worker.store;
    const size_t maxGroup = static_cast<size_t>(std::max(1, store.MaxGroup()));
    for (;;) {
        std::vector<StoreJob> group;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const bool woken = wake_.wait_for(lock, std::chrono::milliseconds(kPingIntervalMs), [this] {
                return stopping_ || !reads_.empty() || !writes_.empty();
            });
            if (stopping_) return;
            if (!woken) {
                lock.unlock();
                SetHealthy(worker, store.Ping());
                continue;
            }
            group = TakeGroup(worker, maxGroup);
            // More waiting than this worker takes: let another one start on it.
            if (!reads_.empty() || !writes_.empty()) wake_.notify_one();
        }
        // Rows in one order in every group: transactions of other workers and processes then never
        // wait for each other in a circle.
        std::stable_sort(group.begin(), group.end(),
                         [](const StoreJob& a, const StoreJob& b) { return a.lockOrder < b.lockOrder; });
        std::vector<StoreDone> results;
        results.reserve(group.size());
        const bool writes =
            std::any_of(group.begin(), group.end(), [](const StoreJob& j) { return j.writes; });
        // Reads alone need no transaction on SQLite; a store without groups takes each request as a
        // group of one, and PostgreSQL every group, to learn whether all of it was answered.
        const bool grouped = (store.GroupsReads() || writes) && store.BeginGroup();
        for (StoreJob& job : group)
            results.push_back({job.ticket, worker.handler->Handle(job.body.data(), job.body.size())});
        const bool committed = grouped ? store.CommitGroup() : store.Healthy();
        if (onGroup_) onGroup_(group.size(), grouped, committed);
        if (!committed) {
            // Nothing of the group may be acknowledged: it was undone, or it is unknown whether it held.
            worker.handler->ForgetCachedAnswers();
            for (StoreDone& d : results) {
                d.result.served = false;
                d.result.failed = true;
                d.result.reply.clear();
                d.result.framed.reset();
                d.result.summary += " (database failed)";
            }
        }
        SetHealthy(worker, committed || store.Ping());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (StoreDone& d : results) done_.push_back(std::move(d));
        }
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(doneEvent_, &one, sizeof one);
    }
}

#pragma once
// The threads that talk to the database, so that the network loop never waits on it. Each worker owns
// one store (one connection: together they are the server's pool) and a request handler over it.
// A worker takes every request waiting, up to its store's group size, serves them in one group and
// commits once: answers go back only after that commit, so nothing is acknowledged before it is
// durable. With several workers, reads and writes wait apart and are grouped apart: a read never
// waits for a commit that is not its own, and a worker that served reads takes the writes waiting
// next, so neither starves.
// Finished requests wake the loop through an eventfd.
#include "server/GameStore.h"
#include "server/RequestHandler.h"
#include "server/ServerConfig.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct StoreJob {
    uint64_t ticket = 0;
    std::vector<uint8_t> body;
    bool writes = false;
    std::string lockOrder; // RequestHandler::LockOrder
};

struct StoreDone {
    uint64_t ticket = 0;
    RequestResult result;
};

class StoreWorkers {
public:
    // How often an idle worker asks its database whether it is still there.
    static constexpr int kPingIntervalMs = 2000;
    using StoreFactory = std::function<std::unique_ptr<GameStore>(std::string& error)>;

    explicit StoreWorkers(const ServerConfig& config) : config_(config) {}
    ~StoreWorkers();
    StoreWorkers(const StoreWorkers&) = delete;
    StoreWorkers& operator=(const StoreWorkers&) = delete;

    // Opens one store per worker (all of them now, so a bad database fails the start) and starts the
    // threads.
    bool Start(int count, const StoreFactory& factory, std::string& error);
    // Finishes the group in hand, drops what still waits, joins the threads.
    void Stop();

    void Submit(StoreJob job);
    // What finished since the last call; clears the wake-up event.
    std::vector<StoreDone> TakeDone();
    int DoneEvent() const { return doneEvent_; }
    // Told of each group a worker finished: its size, whether it ran as a transaction, whether that
    // held (for the metrics). Called on the worker threads; set before Start.
    void SetGroupObserver(std::function<void(size_t size, bool grouped, bool committed)> observer) {
        onGroup_ = std::move(observer);
    }
    // Whether every worker's database answered its last use.
    bool DatabaseHealthy() const { return unhealthy_.load() == 0; }

private:
    struct Worker {
        std::unique_ptr<GameStore> store;
        std::unique_ptr<RequestHandler> handler;
        std::thread thread;
        bool healthy = true;
        bool servedReads = false; // its last group
    };
    // The jobs of the next group for worker, from one queue; under mutex_.
    std::vector<StoreJob> TakeGroup(Worker& worker, size_t maxGroup);
    void Run(Worker& worker);
    void SetHealthy(Worker& worker, bool healthy);

    const ServerConfig& config_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<StoreJob> reads_, writes_;
    std::vector<StoreDone> done_;
    bool stopping_ = false;
    int doneEvent_ = -1;
    std::atomic<int> unhealthy_{0};
    std::function<void(size_t, bool, bool)> onGroup_;
};

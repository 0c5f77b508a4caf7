// Closed-loop load for the server benchmarks: a number of clients, each making one request after
// another for a while; every request's own time is kept, so the percentiles are of real latencies.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// What one run of a load gives: requests per second and each kind's latencies in microseconds.
struct LoadResult {
    double perSecond = 0;
    long failures = 0;
    std::vector<std::vector<double>> latencies; // by kind
};

// request(client, i) makes one request and answers its kind (0, 1, ...) or -1 when it failed.
inline LoadResult RunLoad(int clients, double seconds, int kinds,
                          const std::function<int(int, long)>& request) {
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    std::atomic<long> failures{0}, done{0};
    std::mutex mutex;
    LoadResult result;
    result.latencies.resize(size_t(kinds));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<std::vector<double>> mine(static_cast<size_t>(kinds));
            for (long i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                const auto t0 = Clock::now();
                const int kind = request(c, i);
                const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
                if (kind < 0 || kind >= kinds) {
                    ++failures;
                    continue;
                }
                mine[size_t(kind)].push_back(us);
                ++done;
            }
            std::lock_guard<std::mutex> lock(mutex);
            for (int k = 0; k < kinds; ++k)
                result.latencies[size_t(k)].insert(result.latencies[size_t(k)].end(), mine[size_t(k)].begin(),
                                                   mine[size_t(k)].end());
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    result.perSecond = double(done.load()) / std::chrono::duration<double>(Clock::now() - start).count();
    result.failures = failures.load();
    return result;
}

// The q-quantile (0..1) of some timings, or 0 when there are none.
inline double Percentile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, size_t(q * double(values.size())));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(at), values.end());
    return values[at];
}

inline double Median(std::vector<double> values) {
    return Percentile(std::move(values), 0.5);
}

} // namespace bench

#pragma once
// The server's counters for GET /metrics, in Prometheus' text format: requests by kind and result,
// their latency, open connections by port, refusals and evictions by reason, and the database's
// commits, group sizes and time-outs. Safe from any thread: the loops count, the HTTP loop renders.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ServerMetrics {
public:
    // labels: Prometheus' form without braces, as code writes them ("kind=\"http\",result=\"2xx\"").
    void Count(const std::string& name, const std::string& labels, uint64_t by = 1);
    void Observe(const std::string& name, const std::string& labels, double value);
    // A value read when the metrics are rendered (open connections, the store's counters).
    void AddGauge(const std::string& name, const std::string& labels, std::function<double()> read);
    std::string Render() const;

private:
    struct Histogram {
        std::vector<uint64_t> buckets; // one per bound, not cumulative
        uint64_t count = 0;
        double sum = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::string, std::map<std::string, uint64_t>> counters_;
    std::map<std::string, std::map<std::string, Histogram>> histograms_;
    std::map<std::string, std::map<std::string, std::function<double()>>> gauges_;
};

inline constexpr char kMetricsPath[] = "/metrics";

// The HTTP reply for GET /metrics.
struct HttpReply;
HttpReply MetricsReply(const ServerMetrics& metrics);

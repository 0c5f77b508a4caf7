/*
 * Counts events, sorts measurements into histogram buckets and reads gauges on demand, then writes
 * them out as Prometheus text. A fixed table of families gives each metric its type, help and
 * bounds; Render walks that table, so its order is the output's order and a name absent from it
 * never appears. Counters, histograms and gauge callbacks sit in maps keyed by name, then by label
 * text, under one mutex. MetricsReply wraps the rendered text in an HTTP reply.
 */
#include "server/ServerMetrics.h"

#include "server/HttpContent.h"

#include <cstdio>

namespace {
struct Family {
    const char* name;
    const char* type;
    const char* help;
    // Must ascend: Observe stops at the first bound that fits, and Render adds the buckets up in
    // this order.
    std::vector<double> bounds; // histograms only
};

const std::vector<Family>& Families() {
    static const std::vector<Family> families = {
        {"marrowgate_requests_total",
         "counter",
         "Requests answered, by kind (http, game, ws) and result.",
         {}},
        {"marrowgate_request_duration_seconds",
         "histogram",
         "Time from a request's first byte to its answer, by kind.",
         {0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1, 5}},
        {"marrowgate_open_connections", "gauge", "Open connections, by port (http, game).", {}},
        {"marrowgate_refusals_total", "counter", "Requests or connections refused, by reason.", {}},
        {"marrowgate_evictions_total",
         "counter",
         "Connections closed by the server, by port and reason.",
         {}},
        {"marrowgate_database_commits_total", "counter", "Groups of requests the database committed.", {}},
        {"marrowgate_database_failed_groups_total", "counter", "Groups the database did not commit.", {}},
        {"marrowgate_database_group_size",
         "histogram",
         "Requests per database group.",
         {1, 2, 4, 8, 16, 32, 64}},
        {"marrowgate_database_timeouts_total",
         "counter",
         "Requests answered with failure: the database took too long.",
         {}},
    };
    return families;
}

const Family* FindFamily(const std::string& name) {
    for (const Family& family : Families())
        if (name == family.name) return &family;
    return nullptr;
}

std::string Number(double value) {
    // 17 significant digits let a parser recover the exact double, so the bound 0.1 is written
    // 0.10000000000000001. The longest finite result takes 24 characters, which fits.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string Braced(const std::string& labels) {
    return labels.empty() ? std::string() : "{" + labels + "}";
}
} // namespace

void ServerMetrics::Count(const std::string& name, const std::string& labels, uint64_t by) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new series starts at zero. The label text is the key, so the same labels in another order
    // make a second series.
    counters_[name][labels] += by;
}

void ServerMetrics::Observe(const std::string& name, const std::string& labels, double value) {
    // The table does not change once built, so it is searched before the lock is taken.
    const Family* family = FindFamily(name);
    if (!family) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Histogram& histogram = histograms_[name][labels];
    if (histogram.buckets.empty()) histogram.buckets.assign(family->bounds.size(), 0);
    // Bounds are inclusive and one bucket at most is raised: a database group of 3 lands in the
    // bucket for 4, while 100 is past the last bound, 64, and shows only in count and sum.
    for (size_t i = 0; i < family->bounds.size(); ++i)
        if (value <= family->bounds[i]) {
            ++histogram.buckets[i];
            break;
        }
    ++histogram.count;
    histogram.sum += value;
}

void ServerMetrics::AddGauge(const std::string& name, const std::string& labels,
                             std::function<double()> read) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A second call with the same name and labels replaces the callback. Entries are not removed,
    // so whatever a callback captures must outlive the last Render.
    gauges_[name][labels] = std::move(read);
}

std::string ServerMetrics::Render() const {
    // Held while the gauge callbacks run: the mutex is not recursive, so a callback must not call
    // this object, and a slow one holds up Count and Observe.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const Family& family : Families()) {
        out += std::string("# HELP ") + family.name + " " + family.help + "\n";
        out += std::string("# TYPE ") + family.name + " " + family.type + "\n";
        if (auto it = counters_.find(family.name); it != counters_.end())
            for (const auto& [labels, value] : it->second)
                out += family.name + Braced(labels) + " " + std::to_string(value) + "\n";
        if (auto it = gauges_.find(family.name); it != gauges_.end())
            for (const auto& [labels, read] : it->second)
                out += family.name + Braced(labels) + " " + Number(read()) + "\n";
        if (auto it = histograms_.find(family.name); it != histograms_.end())
            for (const auto& [labels, histogram] : it->second) {
                const std::string prefix = labels.empty() ? "" : labels + ",";
                // The format wants cumulative buckets. Group sizes 1, 3 and 100 are stored as 1,
                // 0, 1, 0, 0, 0, 0 and written as 1, 1, 2, 2, 2, 2, 2, then +Inf as 3 from count.
                uint64_t cumulative = 0;
                for (size_t i = 0; i < family.bounds.size(); ++i) {
                    cumulative += histogram.buckets[i];
                    out += std::string(family.name) + "_bucket{" + prefix + "le=\"" +
                           Number(family.bounds[i]) + "\"} " + std::to_string(cumulative) + "\n";
                }
                out += std::string(family.name) + "_bucket{" + prefix + "le=\"+Inf\"} " +
                       std::to_string(histogram.count) + "\n";
                out +=
                    family.name + std::string("_sum") + Braced(labels) + " " + Number(histogram.sum) + "\n";
                out += family.name + std::string("_count") + Braced(labels) + " " +
                       std::to_string(histogram.count) + "\n";
            }
    }
    return out;
}

HttpReply MetricsReply(const ServerMetrics& metrics) {
    HttpReply reply;
    reply.status = 200;
    reply.contentType = "text/plain; version=0.0.4; charset=utf-8";
    reply.cacheControl = "no-store";
    reply.body = metrics.Render();
    return reply;
}

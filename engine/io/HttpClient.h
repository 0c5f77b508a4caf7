#pragma once
// HTTP GET on one worker thread (libcurl's multi interface, several requests in flight). Each request
// carries a tag and a completion that runs on the main thread, through the main-thread task queue.
// The requesting object can be kept alive until its completion has run. Redirects are followed to
// http and https only; every request has a connect and a total time-out and a cap on its body.
// libcurl is opened on the first request, so a start that downloads nothing never loads it; without
// it every request fails as a network error.
#include "engine/core/Ref.h"
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

struct CurlLibrary;

struct HttpResponse {
    std::string tag;
    std::string url;
    // True for a completed transfer with a 2xx status.
    bool succeeded = false;
    // The HTTP status, 0 when no response arrived (time-out, refused connection).
    long statusCode = 0;
    std::string body;
    // Why it failed, for logs; empty on success. A body over the cap fails and is dropped.
    std::string error;
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    static constexpr std::chrono::milliseconds kConnectTimeout{10000};
    static constexpr std::chrono::milliseconds kTotalTimeout{30000};
    static constexpr size_t kMaxBodyBytes = 4u << 20;

    // The game's client; its worker stops when the process exits.
    static HttpClient& instance();

    // library: the libcurl to open (tests name a missing one).
    explicit HttpClient(std::string library = "libcurl.so.4");
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET. The completion runs on the main thread when the main-thread tasks are drained, once
    // per request; keepAlive is held until then. Call from the main thread. After shutdown() the
    // request completes at once as a failure.
    void get(const std::string& url, const std::string& tag, Completion completion,
             RefPtr<Ref> keepAlive = nullptr);

    // For requests started afterwards.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);
    void setMaxBodyBytes(size_t bytes);

    // Stops the worker and abandons the requests still running: their completions never run, their
    // keep-alives are released on the calling thread (the main thread). Safe to call twice.
    void shutdown();

    // Requests started whose completions have not been queued for the main thread yet.
    size_t inFlight() const;

    struct Request;

private:
    enum class State { Idle, Running, Unavailable, Stopping, Stopped };

    // Opens libcurl and starts the worker on the first request; true while requests can run.
    bool startLocked();
    void run();
    void post(std::shared_ptr<Request> request);

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Request>> incoming_;
    std::vector<std::shared_ptr<Request>> abandoned_;
    size_t inFlight_ = 0;
    State state_ = State::Idle;
    std::string library_;
    const CurlLibrary* curl_ = nullptr;
    void* multi_ = nullptr; // CURLM*
    std::thread worker_;
    std::chrono::milliseconds connectTimeout_ = kConnectTimeout;
    std::chrono::milliseconds totalTimeout_ = kTotalTimeout;
    size_t maxBodyBytes_ = kMaxBodyBytes;
};

} // namespace eng

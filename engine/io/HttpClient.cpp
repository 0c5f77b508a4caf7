/*
 * Runs HTTP GETs on one worker thread and brings their outcomes back to the main thread as tasks.
 * get() queues a request in incoming_ under mutex_; the worker moves it to its own active list,
 * drives the transfers through one libcurl multi handle and hands finished requests to post().
 * mutex_ guards the queue, the settings, the state and the in-flight count, while the easy handles
 * belong to the worker alone. The state only moves forward: libcurl is opened at most once, and a
 * stopped client does not start again.
 */
#include "engine/io/HttpClient.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/CurlLibrary.h"
#include <mutex>

namespace eng {

// One GET from get() to its completion. libcurl holds raw pointers into it, so it must stay at one
// address, owned through a shared_ptr, until its easy handle is cleaned up.
struct HttpClient::Request {
    std::string url;
    Completion completion;
    RefPtr<Ref> keepAlive;
    std::chrono::milliseconds connectTimeout{0}, totalTimeout{0};
    size_t maxBodyBytes = 0;
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    // Tells an abort made by appendBody from other write failures, which libcurl reports with the
    // same code.
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse response;
};

namespace {

// The cap is tested before appending, so the stored body never exceeds it: with a cap of 100 and
// 90 bytes held, a piece of 10 is kept and a piece of 11 ends the transfer.
size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* request = static_cast<HttpClient::Request*>(user);
    size_t bytes = size * count;
    if (request->response.body.size() + bytes > request->maxBodyBytes) {
        request->overCap = true;
        return 0; // makes libcurl abort the transfer
    }
    request->response.body.append(data, bytes);
    return bytes;
}

// The calls are chained through ok, so the first refused option skips the rest and run() fails the
// request without starting it.
bool configure(HttpClient::Request& r) {
    CURL* e = r.easy;
    auto set = r.curl->easy_setopt;
    bool ok = set(e, CURLOPT_URL, r.url.c_str()) == CURLE_OK;
    ok = ok && set(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && set(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && set(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && set(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
    // Keeps libcurl from using signals for time-outs, which do not mix with a multithreaded
    // process.
    ok = ok && set(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && set(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r.connectTimeout.count())) == CURLE_OK;
    ok = ok && set(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.totalTimeout.count())) == CURLE_OK;
    // Stops early when the server declares a length over the cap; a body of undeclared length is
    // caught by appendBody.
    ok = ok && set(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBodyBytes)) == CURLE_OK;
    ok = ok && set(e, CURLOPT_WRITEFUNCTION, appendBody) == CURLE_OK;
    ok = ok && set(e, CURLOPT_WRITEDATA, &r) == CURLE_OK;
    ok = ok && set(e, CURLOPT_PRIVATE, &r) == CURLE_OK;
    ok = ok && set(e, CURLOPT_ERRORBUFFER, r.errorBuffer) == CURLE_OK;
    ok = ok && set(e, CURLOPT_USERAGENT, "Marrowgate") == CURLE_OK;
    return ok;
}

// Needs the easy handle still alive, since the status and the error text are read from it.
void finish(HttpClient::Request& r, CURLcode code) {
    long status = 0;
    r.curl->easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    r.response.statusCode = status;
    // Tested first because an abort over the cap also arrives as a failed code and would otherwise
    // be logged as a plain write error.
    if (r.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        r.response.error = "body over the size cap";
        r.response.body.clear();
    } else if (code != CURLE_OK) {
        r.response.error = r.errorBuffer[0] ? r.errorBuffer : r.curl->easy_strerror(code);
    } else if (status < 200 || status >= 300) {
        // The transfer itself completed, so a 404 page stays in body although the request counts
        // as failed.
        r.response.error = "HTTP status " + std::to_string(status);
    }
    r.response.succeeded = r.response.error.empty();
}

} // namespace

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient(std::string library) : library_(std::move(library)) {}

// The caller holds mutex_. Only the first call tries to open libcurl: a failure leaves
// Unavailable, so later requests fail without another attempt. curl_ and multi_ are set before the
// thread starts, which lets run() read them without the lock.
bool HttpClient::startLocked() {
    if (state_ == State::Idle) {
        curl_ = CurlLibrary::Open(library_);
        multi_ = curl_ ? curl_->multi_init() : nullptr;
        if (multi_) {
            state_ = State::Running;
            worker_ = std::thread([this] { run(); });
        } else {
            state_ = State::Unavailable;
        }
    }
    return state_ == State::Running;
}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    std::lock_guard lock(mutex_);
    connectTimeout_ = connect;
    totalTimeout_ = total;
}

void HttpClient::setMaxBodyBytes(size_t bytes) {
    std::lock_guard lock(mutex_);
    maxBodyBytes_ = bytes;
}

size_t HttpClient::inFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

void HttpClient::get(const std::string& url, const std::string& tag, Completion completion,
                     RefPtr<Ref> keepAlive) {
    auto request = std::make_shared<Request>();
    request->url = url;
    request->completion = std::move(completion);
    request->keepAlive = std::move(keepAlive);
    request->response.tag = tag;
    request->response.url = url;
    {
        std::lock_guard lock(mutex_);
        request->connectTimeout = connectTimeout_;
        request->totalTimeout = totalTimeout_;
        request->maxBodyBytes = maxBodyBytes_;
        // Counted before the outcome is known, because the failure path below also goes through
        // post(), which counts down.
        ++inFlight_;
        if (startLocked()) {
            incoming_.push_back(request);
            // Cuts the worker's poll short so the request starts now. Under the lock the state is
            // still Running, so shutdown() cannot have freed multi_ yet.
            curl_->multi_wakeup(static_cast<CURLM*>(multi_));
            return;
        }
        request->response.error = state_ == State::Unavailable ? "no HTTP library" : "HTTP client stopped";
    }
    post(std::move(request));
}

// Takes mutex_ itself, so it must be called without the lock held; get() closes its locked block
// first.
void HttpClient::post(std::shared_ptr<Request> request) {
    // The completion and the keep-alive are moved out and dropped inside the task, so both end on the
    // main thread whichever thread drops the last reference to the request.
    PostToMainThread([request = std::move(request)] {
        Completion completion = std::move(request->completion);
        RefPtr<Ref> keepAlive = std::move(request->keepAlive);
        if (completion) completion(request->response);
    });
    // Counted down only once the task is queued: inFlight() == 0 means every completion is waiting.
    std::lock_guard lock(mutex_);
    --inFlight_;
}

// Each round takes new requests, advances the transfers, collects the finished ones and then
// sleeps until there is more to do.
void HttpClient::run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    const CurlLibrary& curl = *curl_;
    std::vector<std::shared_ptr<Request>> active;
    for (;;) {
        std::vector<std::shared_ptr<Request>> fresh;
        {
            std::lock_guard lock(mutex_);
            if (state_ == State::Stopping) break;
            // Swapping keeps the lock short: setting up handles happens outside it, so get() on
            // the main thread is not held up.
            fresh.swap(incoming_);
        }
        for (auto& request : fresh) {
            request->curl = &curl;
            request->easy = curl.easy_init();
            if (!request->easy || !configure(*request) ||
                curl.multi_add_handle(multi, request->easy) != CURLM_OK) {
                if (request->easy) curl.easy_cleanup(request->easy);
                request->easy = nullptr;
                request->response.error = "cannot start the request";
                post(std::move(request));
                continue;
            }
            active.push_back(std::move(request));
        }

        int running = 0;
        curl.multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl.multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // The handle and the result are copied now because msg is no longer valid once the
            // handle is removed from the multi handle.
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;
            for (auto it = active.begin(); it != active.end(); ++it) {
                if ((*it)->easy != easy) continue;
                std::shared_ptr<Request> request = std::move(*it);
                active.erase(it);
                finish(*request, code);
                curl.multi_remove_handle(multi, easy);
                curl.easy_cleanup(easy);
                request->easy = nullptr;
                post(std::move(request));
                break;
            }
        }
        // Wakes on socket activity, on multi_wakeup() or after at most a second. A wakeup sent
        // before the poll begins still ends it, so a request queued in between does not wait.
        curl.multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Easy handles have to leave the multi handle before shutdown() cleans that up.
    for (auto& request : active) {
        curl.multi_remove_handle(multi, request->easy);
        curl.easy_cleanup(request->easy);
        request->easy = nullptr;
    }
    std::lock_guard lock(mutex_);
    // Handed over rather than dropped here, so that shutdown() releases them on its own thread.
    for (auto& request : active) abandoned_.push_back(std::move(request));
    for (auto& request : incoming_) abandoned_.push_back(std::move(request));
    incoming_.clear();
    inFlight_ = 0;
}

void HttpClient::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Running) {
            // Never started (nothing loaded) or already stopped.
            state_ = State::Stopped;
            return;
        }
        state_ = State::Stopping;
    }
    // Without the wakeup the join could wait out the rest of the poll.
    curl_->multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    curl_->multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
    // Declared outside the locked block so the requests are destroyed after mutex_ is released; a
    // destructor that calls back into the client would otherwise deadlock.
    std::vector<std::shared_ptr<Request>> abandoned;
    {
        std::lock_guard lock(mutex_);
        state_ = State::Stopped;
        abandoned.swap(abandoned_);
    }
    // Dropped here, on the caller's thread: completions and keep-alives belong to the main thread.
}

} // namespace eng

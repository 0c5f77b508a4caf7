// The web page's HTTP client: the browser's fetch (host/web/net-library.js). The answer arrives on the
// page's event loop and its completion is queued for the main-thread tasks, so it runs at the start of
// a frame as the native client's does. The browser follows redirects itself; the cap on the body and
// the total time-out hold as natively (fetch has no separate connect time-out: the total one covers it).
#include "engine/io/HttpClient.h"

#include "engine/core/TaskQueue.h"

#include <emscripten.h>

#include <algorithm>
#include <functional>
#include <unordered_map>

extern "C" void mg_net_fetch(int id, const char* url, int timeoutMs, int maxBytes);

namespace eng {

struct HttpClient::Request {
    int id = 0;
    // Hands the answered request to its client.
    std::function<void(std::shared_ptr<Request>)> answered;
    Completion completion;
    RefPtr<Ref> keepAlive;
    HttpResponse response;
};

namespace {
// Requests waiting for the browser's answer, by id; shutdown() takes its own out.
std::unordered_map<int, std::shared_ptr<HttpClient::Request>>& Waiting() {
    static std::unordered_map<int, std::shared_ptr<HttpClient::Request>> waiting;
    return waiting;
}
int g_nextId = 1;

int Milliseconds(std::chrono::milliseconds ms) {
    return int(std::min<long long>(ms.count(), 1 << 30));
}
} // namespace

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient(std::string library) : library_(std::move(library)) {}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    connectTimeout_ = connect;
    totalTimeout_ = total;
}

void HttpClient::setMaxBodyBytes(size_t bytes) {
    maxBodyBytes_ = bytes;
}

size_t HttpClient::inFlight() const {
    return inFlight_;
}

void HttpClient::get(const std::string& url, const std::string& tag, Completion completion,
                     RefPtr<Ref> keepAlive) {
    auto request = std::make_shared<Request>();
    request->answered = [this](std::shared_ptr<Request> done) {
        std::erase(incoming_, done);
        post(std::move(done));
    };
    request->completion = std::move(completion);
    request->keepAlive = std::move(keepAlive);
    request->response.tag = tag;
    request->response.url = url;
    ++inFlight_;
    if (state_ == State::Stopped) {
        request->response.error = "HTTP client stopped";
        post(std::move(request));
        return;
    }
    request->id = g_nextId++;
    Waiting()[request->id] = request;
    incoming_.push_back(request);
    mg_net_fetch(request->id, url.c_str(), Milliseconds(totalTimeout_),
                 int(std::min<size_t>(maxBodyBytes_, size_t(1) << 30)));
}

void HttpClient::post(std::shared_ptr<Request> request) {
    // As natively: the completion and the keep-alive end inside the task, at the start of a frame.
    PostToMainThread([request = std::move(request)] {
        Completion completion = std::move(request->completion);
        RefPtr<Ref> keepAlive = std::move(request->keepAlive);
        if (completion) completion(request->response);
    });
    --inFlight_;
}

void HttpClient::run() {}

void HttpClient::shutdown() {
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    multi_ = nullptr; // no curl in the page: the browser does the transfers
    // The answers still to come find nothing; completions never run, keep-alives end here.
    for (const auto& request : incoming_) Waiting().erase(request->id);
    incoming_.clear();
    inFlight_ = 0;
}

// The browser's answer to mg_net_fetch: status 0 when no response came; error empty on a whole body.
extern "C" EMSCRIPTEN_KEEPALIVE void mg_net_fetch_done(int id, int status, const char* body, int length,
                                                       const char* error) {
    auto found = Waiting().find(id);
    if (found == Waiting().end()) return;
    std::shared_ptr<HttpClient::Request> request = std::move(found->second);
    Waiting().erase(found);
    HttpResponse& r = request->response;
    r.statusCode = status;
    if (error && *error) {
        r.error = error;
    } else if (status < 200 || status >= 300) {
        r.error = "HTTP status " + std::to_string(status);
    } else if (body && length > 0) {
        r.body.assign(body, size_t(length));
    }
    r.succeeded = r.error.empty();
    auto answered = std::move(request->answered);
    answered(std::move(request));
}

} // namespace eng

// The web page's HTTP client: the page is offline for now, so every request completes on the main
// thread as a failed transfer, as a phone without a connection would see it. A client over the
// browser's fetch takes this file's place when the page goes online; the interface stays.
#include "engine/io/HttpClient.h"

#include "engine/core/TaskQueue.h"

namespace eng {

HttpClient& HttpClient::instance() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() = default;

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
    HttpResponse response;
    response.tag = tag;
    response.url = url;
    response.error = stopped_ ? "the client has shut down" : "no connection in the web page";
    if (stopped_) {
        if (completion) completion(response);
        return;
    }
    ++inFlight_;
    PostToMainThread([this, response = std::move(response), completion = std::move(completion),
                      keepAlive = std::move(keepAlive)]() mutable {
        --inFlight_;
        // Abandoned by a shutdown meanwhile: the completion never runs, as with the native client.
        if (completion && !stopped_) completion(response);
        keepAlive = nullptr;
    });
}

void HttpClient::shutdown() {
    stopped_ = true;
}

} // namespace eng

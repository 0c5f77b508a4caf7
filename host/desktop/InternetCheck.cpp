/*
 * Judges whether the server is reachable from the outcome of a plain TCP connect. IsConnected
 * prefers a forced answer, then the cached one, and connects itself only when it has neither. An
 * aged answer is still returned while StartRefresh lets a worker replace it; mutex_ guards the
 * answer, its time and the worker's start.
 */
#include "host/desktop/InternetCheck.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr auto kCacheFor = std::chrono::seconds(10);
constexpr int kConnectTimeoutMs = 1000;
} // namespace

InternetCheck::InternetCheck(std::string host, int port) : host_(std::move(host)), port_(port) {}

InternetCheck::~InternetCheck() {
    // The worker uses this object's members, and destroying a joinable std::thread would end the
    // program.
    if (worker_.joinable()) worker_.join();
}

bool InternetCheck::CanConnect(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
    bool ok = false;
    int fd =
        ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    if (fd >= 0) {
        int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
        if (rc == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            // The socket is non-blocking, so the connect is still under way and poll bounds the
            // wait.
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, timeoutMs) == 1) {
                // A refused connect also wakes poll; only SO_ERROR tells success from failure.
                int err = 0;
                socklen_t len = sizeof err;
                ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            }
        }
        ::close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

bool InternetCheck::IsConnected() {
    if (forced_) return *forced_;
    auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (answer_) {
            if (now - answeredAt_ >= kCacheFor) StartRefresh();
            return *answer_;
        }
    }
    // Runs without the lock, since it may take a while.
    bool ok = CanConnect(host_, port_, kConnectTimeoutMs);
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = ok;
    answeredAt_ = std::chrono::steady_clock::now();
    return ok;
}

void InternetCheck::StartRefresh() {
    // Called with mutex_ held.
    if (refreshing_.exchange(true)) return;
    if (worker_.joinable()) worker_.join();         // the previous refresh has already let go of the lock
    answeredAt_ = std::chrono::steady_clock::now(); // no new refresh until this one is due again
    worker_ = std::thread([this] {
        bool ok = CanConnect(host_, port_, kConnectTimeoutMs);
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = ok;
        answeredAt_ = std::chrono::steady_clock::now();
        // Cleared while the lock is held: StartRefresh, holding the same lock, can then see false
        // only after this worker has released it, so its join cannot deadlock.
        refreshing_ = false;
    });
}

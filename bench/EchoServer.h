// The floor the game server is measured against: a server that moves the same bytes without decoding
// or storage. It sends the accept frame on connect, and once a whole request frame is in (its header
// says how long) the canned answer for a frame of that length, then closes. One epoll thread, like the
// game server's network side.
#pragma once

#include "protocol/FrameCodec.h"

#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <thread>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

class EchoServer {
public:
    // answers: by the whole request frame's length; a frame of another length gets no answer.
    // port 0 picks a free one; reusePort shares port with other processes (SO_REUSEPORT).
    EchoServer(Bytes acceptFrame, std::map<size_t, Bytes> answers, int port = 0, bool reusePort = false)
        : accept_(std::move(acceptFrame)), answers_(std::move(answers)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (reusePort) setsockopt(listener_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 1024) != 0)
            return;
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        stop_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        Watch(listener_);
        Watch(stop_);
    }
    ~EchoServer() {
        Stop();
        for (auto& [fd, pending] : pending_) close(fd);
        close(listener_);
        if (epoll_ >= 0) close(epoll_);
        if (stop_ >= 0) close(stop_);
    }
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;

    int port() const { return port_; }
    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        const uint64_t one = 1;
        if (stop_ >= 0) {
            [[maybe_unused]] const ssize_t n = write(stop_, &one, sizeof one);
        }
        if (thread_.joinable()) thread_.join();
    }
    // Serves on the calling thread until Stop (from another thread) or until stopFd is readable.
    void Run(int stopFd = -1) {
        if (stopFd >= 0) Watch(stopFd);
        epoll_event events[64];
        for (;;) {
            const int n = epoll_wait(epoll_, events, 64, 250);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == stop_ || fd == stopFd) return;
                if (fd == listener_) {
                    int c;
                    while ((c = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                        send(c, accept_.data(), accept_.size(), MSG_NOSIGNAL);
                        pending_[c] = 0;
                        Watch(c);
                    }
                    continue;
                }
                Read(fd);
            }
        }
    }

private:
    void Watch(int fd) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }
    void Read(int fd) {
        uint8_t buffer[16384];
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        size_t& total = pending_[fd];
        if (got > 0 && total == 0 && size_t(got) >= 6) want_[fd] = 16 + size_t(buffer[4] | (buffer[5] << 8));
        if (got > 0) total += size_t(got);
        const size_t want = want_.count(fd) ? want_[fd] : 0;
        if (got > 0 && (want == 0 || total < want)) return;
        if (got > 0) {
            const auto answer = answers_.find(total);
            if (answer != answers_.end())
                send(fd, answer->second.data(), answer->second.size(), MSG_NOSIGNAL);
        }
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        close(fd);
        pending_.erase(fd);
        want_.erase(fd);
    }

    Bytes accept_;
    std::map<size_t, Bytes> answers_;
    int listener_ = -1, epoll_ = -1, stop_ = -1, port_ = 0;
    std::map<int, size_t> pending_, want_;
    std::thread thread_;
};

} // namespace bench

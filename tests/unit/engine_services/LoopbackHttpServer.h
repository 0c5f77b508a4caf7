/*
 * Real sockets give the client something to talk to: one thread accepts connections and starts a
 * worker for each, which reads the request head, answers by path and closes. The port is known as
 * soon as the constructor returns, since binding and listening happen there. mutex_ guards the
 * stop flag, the gather count and the worker list, and wake_ rouses the routes that block.
 * Destruction sets the flag, wakes those routes and joins every thread before the listening socket
 * is closed.
 */
#pragma once
// A tiny HTTP/1.0 server on 127.0.0.1 (port chosen by the system) for the HTTP client tests. Routes:
//   /ok            200 "hello"
//   /missing       404 "nope"
//   /silent        accepts and never answers
//   /size/N        200 with N bytes, Content-Length set
//   /stream/N      200 with N bytes, no Content-Length (ends when the connection closes)
//   /gather/N      waits until N /gather requests are open at once, then answers "together"
//                  (or "alone" after 10 s)
//   /to-file       302 to a file: URL
//   /to-ok         302 to /ok
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace services_test {

class LoopbackHttpServer {
public:
    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(listener_, 64) == 0) {
            // Binding to port 0 lets the system pick, so the real number has to be read back. If
            // bind or listen fails, port_ stays 0.
            socklen_t len = sizeof addr;
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
            port_ = ntohs(addr.sin_port);
        }
        // Started in the body, not in the initializer list, because the loop uses the mutex and
        // worker list, which are declared after acceptor_ and must exist first.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackHttpServer() {
        {
            // Setting the flag under the mutex keeps a worker from testing it, missing the
            // notification and then sleeping on.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // The acceptor goes first: once it has ended, nobody adds workers any more.
        acceptor_.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            // The threads are joined without the lock, since workers take the same mutex in
            // stopping() and route(); joining while holding it would deadlock.
            workers.swap(workers_);
        }
        for (auto& t : workers) t.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requestsSeen() const { return requests_.load(); }

private:
    void acceptLoop() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            pollfd p{listener_, POLLIN, 0};
            // The 50 ms limit is what lets the loop notice the stop flag when no client connects.
            if (::poll(&p, 1, 50) <= 0) continue;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            // Finished workers stay in the list until the destructor joins them.
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    static void sendAll(int fd, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up early into an error return; otherwise SIGPIPE would end the test
            // process.
            ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    // Without a length, only the closing connection marks the end of the body. Each line in
    // extraHeaders must bring its own CRLF.
    static void respond(int fd, int status, const std::string& reason, const std::string& body,
                        bool withLength = true, const std::string& extraHeaders = "") {
        std::string head = "HTTP/1.0 " + std::to_string(status) + " " + reason + "\r\n" + extraHeaders;
        if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        sendAll(fd, head);
        sendAll(fd, body);
    }

    void serve(int fd) {
        std::string request;
        char buffer[1024];
        // Reading ends at the blank line after the headers, or once 8192 bytes have come in
        // without one.
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 8192) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) {
                if (stopping()) break;
                continue;
            }
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, static_cast<size_t>(n));
        }
        // Counted before the route runs, so a test can tell that a /silent request has arrived
        // although no answer will follow.
        ++requests_;
        // In "GET /ok HTTP/1.1" the spaces are at 3 and 7, which gives the three characters from
        // 4, "/ok". With fewer than two spaces the path is empty and gets a 400.
        size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
        std::string path = sp1 == std::string::npos || sp2 == std::string::npos
                               ? ""
                               : request.substr(sp1 + 1, sp2 - sp1 - 1);
        route(fd, path);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    void route(int fd, const std::string& path) {
        // Turns "/size/12" into 12. The path must have a number after the prefix, as stoul throws
        // without one.
        auto number = [&](const std::string& prefix) { return std::stoul(path.substr(prefix.size())); };
        if (path == "/ok") {
            respond(fd, 200, "OK", "hello");
        } else if (path == "/missing") {
            respond(fd, 404, "Not Found", "nope");
        } else if (path == "/silent") {
            std::unique_lock lock(mutex_);
            // A /gather request also notifies wake_; the predicate sends this worker back to sleep
            // unless the server is stopping.
            wake_.wait(lock, [&] { return stopping_; });
        } else if (path.rfind("/size/", 0) == 0) {
            respond(fd, 200, "OK", std::string(number("/size/"), 'a'));
        } else if (path.rfind("/stream/", 0) == 0) {
            respond(fd, 200, "OK", std::string(number("/stream/"), 'b'), false);
        } else if (path.rfind("/gather/", 0) == 0) {
            unsigned want = static_cast<unsigned>(number("/gather/"));
            std::unique_lock lock(mutex_);
            // The count is never lowered, so one server can stage one gathering.
            ++gathered_;
            wake_.notify_all();
            // wait_for returns the predicate's value, so false means that the 10 seconds ran out
            // with too few requests.
            bool together = wake_.wait_for(lock, std::chrono::seconds(10),
                                           [&] { return stopping_ || gathered_ >= want; });
            // Released before sending, so that a slow client cannot hold up the other workers.
            lock.unlock();
            respond(fd, 200, "OK", together ? "together" : "alone");
        } else if (path == "/to-file") {
            respond(fd, 302, "Found", "", true, "Location: file:///etc/hostname\r\n");
        } else if (path == "/to-ok") {
            respond(fd, 302, "Found", "", true, "Location: /ok\r\n");
        } else {
            respond(fd, 400, "Bad Request", "");
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    unsigned gathered_ = 0;
    std::atomic<int> requests_{0};
};

} // namespace services_test

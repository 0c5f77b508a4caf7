#include "server/HttpFileServer.h"

#include "server/HttpRequest.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
constexpr int kEpollTimeoutMs = 250;
constexpr size_t kReadChunk = 16 * 1024;

long Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long>(ts.tv_sec);
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}
} // namespace

HttpFileServer::HttpFileServer(std::string host, int port, std::string rootDirectory)
    : host_(std::move(host)), requestedPort_(port), content_(std::move(rootDirectory)) {}

HttpFileServer::~HttpFileServer() {
    for (auto& [fd, connection] : connections_) close(fd);
    connections_.clear();
}

bool HttpFileServer::Start(std::string& error) {
    struct stat info {};
    if (stat(content_.Root().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "content directory " + content_.Root() + " does not exist";
        return false;
    }
    return socket_.Open(host_, requestedPort_, 128, "HTTP ", error);
}

void HttpFileServer::RequestStop() {
    socket_.RequestStop();
}

void HttpFileServer::Run() {
    if (!socket_.IsOpen()) return;
    std::vector<epoll_event> events(64);
    for (;;) {
        const int n =
            epoll_wait(socket_.Epoll(), events.data(), static_cast<int>(events.size()), kEpollTimeoutMs);
        if (n < 0 && errno != EINTR) break;
        bool stop = false;
        for (int i = 0; i < n; ++i) {
            const int fd = events[static_cast<size_t>(i)].data.fd;
            const uint32_t what = events[static_cast<size_t>(i)].events;
            if (fd == socket_.StopEvent()) {
                stop = true;
                continue;
            }
            if (fd == socket_.Listener()) {
                AcceptAll();
                continue;
            }
            auto it = connections_.find(fd);
            if (it == connections_.end()) continue;
            Connection& connection = *it->second;
            if (what & (EPOLLERR | EPOLLHUP)) {
                CloseConnection(fd);
                continue;
            }
            if (what & EPOLLIN) {
                OnReadable(connection);
                if (!connections_.count(fd)) continue;
            }
            if (what & EPOLLOUT) Pump(connection);
        }
        if (stop) break;
        SweepIdle();
    }
    for (auto& [fd, connection] : connections_) close(fd);
    connections_.clear();
}

void HttpFileServer::AcceptAll() {
    for (;;) {
        const int fd = accept4(socket_.Listener(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (static_cast<int>(connections_.size()) >= kMaxConnections) {
            static const char kBusy[] =
                "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] ssize_t sent = send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL);
            close(fd);
            continue;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->lastActive = Now();
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        epoll_ctl(socket_.Epoll(), EPOLL_CTL_ADD, fd, &event);
        connections_[fd] = std::move(connection);
    }
}

void HttpFileServer::OnReadable(Connection& connection) {
    const int fd = connection.fd;
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            connection.in.append(buffer, static_cast<size_t>(n));
            connection.lastActive = Now();
            if (connection.in.size() > HttpRequest::kMaxHeadBytes * 4) break;
            continue;
        }
        if (n == 0) {
            // The peer is done sending; answer what it asked, then close.
            connection.closeAfterWrite = true;
            break;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        if (errno == EINTR) continue;
        CloseConnection(fd);
        return;
    }
    HandleInput(connection);
    if (!connections_.count(fd)) return;
    Pump(connection);
}

void HttpFileServer::HandleInput(Connection& connection) {
    // A reply that closes the connection ends the loop: later pipelined requests are not read.
    while (!connection.in.empty()) {
        HttpRequest request;
        size_t consumed = 0;
        const HttpRequest::Parse result = HttpRequest::ParseHead(connection.in, request, consumed);
        if (result == HttpRequest::Parse::Incomplete) return;
        if (result == HttpRequest::Parse::TooLarge) {
            connection.in.clear();
            Queue(connection, 431, "text/plain; charset=utf-8", "request head too large\n", false, true);
            return;
        }
        if (result == HttpRequest::Parse::Bad || request.hasBody) {
            connection.in.clear();
            Queue(connection, 400, "text/plain; charset=utf-8", "bad request\n", false, true);
            return;
        }
        connection.in.erase(0, consumed);
        const bool close = !request.keepAlive;
        const bool head = request.method == "HEAD";
        if (request.method != "GET" && !head) {
            Queue(connection, 405, "text/plain; charset=utf-8", "only GET\n", false, close,
                  "Allow: GET, HEAD");
        } else {
            HttpReply reply = content_.Get(request.target);
            if (!quiet_)
                std::fprintf(stderr, "marrowgate-server: HTTP %s %d %zu\n", request.method.c_str(),
                             reply.status, reply.body.size());
            Queue(connection, reply.status, reply.contentType, reply.body, head, close);
        }
        ++served_;
        if (close) return;
    }
}

void HttpFileServer::Queue(Connection& connection, int status, const std::string& contentType,
                           const std::string& body, bool headOnly, bool close, const char* extraHeader) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Cache-Control: no-cache\r\n";
    if (extraHeader) head += std::string(extraHeader) + "\r\n";
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    connection.out += head;
    if (!headOnly) connection.out += body;
    if (close) connection.closeAfterWrite = true;
}

bool HttpFileServer::Pump(Connection& connection) {
    const int fd = connection.fd;
    while (connection.outSent < connection.out.size()) {
        const ssize_t n = send(fd, connection.out.data() + connection.outSent,
                               connection.out.size() - connection.outSent, MSG_NOSIGNAL);
        if (n > 0) {
            connection.outSent += static_cast<size_t>(n);
            connection.lastActive = Now();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        CloseConnection(fd);
        return false;
    }
    if (connection.outSent >= connection.out.size()) {
        connection.out.clear();
        connection.outSent = 0;
        if (connection.closeAfterWrite) {
            CloseConnection(fd);
            return false;
        }
    }
    UpdateInterest(connection);
    return true;
}

void HttpFileServer::UpdateInterest(Connection& connection) {
    epoll_event event{};
    event.events = connection.out.empty() ? EPOLLIN : (EPOLLIN | EPOLLOUT);
    event.data.fd = connection.fd;
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_MOD, connection.fd, &event);
}

void HttpFileServer::CloseConnection(int fd) {
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    connections_.erase(fd);
}

void HttpFileServer::SweepIdle() {
    const long now = Now();
    std::vector<int> idle;
    for (auto& [fd, connection] : connections_)
        if (now - connection->lastActive >= kIdleTimeoutSeconds) idle.push_back(fd);
    for (int fd : idle) CloseConnection(fd);
}

#pragma once
// The server's HTTP side on a free loopback port, serving a content directory of the test's own, and a
// raw client for exact request bytes.
#include "server/HttpFileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

namespace http_test {

class RunningFileServer {
public:
    explicit RunningFileServer(const std::string& root, HttpLimits limits = {},
                               const std::string& webDir = "")
        : server_("127.0.0.1", 0, root, limits) {
        server_.SetQuiet(true);
        if (!webDir.empty()) server_.SetWebDirectory(webDir);
        std::string error;
        started_ = server_.Start(error);
        if (started_) thread_ = std::thread([this] { server_.Run(); });
    }
    ~RunningFileServer() {
        server_.RequestStop();
        if (thread_.joinable()) thread_.join();
    }
    bool started() const { return started_; }
    int port() const { return server_.Port(); }
    uint64_t served() const { return server_.ServedCount(); }
    size_t openConnections() const { return server_.OpenConnections(); }
    size_t peakBuffered() const { return server_.PeakBufferedBytes(); }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port()); }

private:
    HttpFileServer server_;
    bool started_ = false;
    std::thread thread_;
};

// A blocking client socket connected from the loopback address source (127.0.0.2 and up are other
// clients), with a receive time-out; -1 when it cannot connect.
inline int ConnectFrom(int port, const char* source, int timeoutMs = 2000) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// Sends request as given and reads until the server closes or two seconds pass.
inline std::string RawExchange(int port, const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return {};
    }
    timeval timeout{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;)
        reply.append(buffer, static_cast<size_t>(n));
    close(fd);
    return reply;
}

} // namespace http_test

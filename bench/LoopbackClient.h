// The benchmarks' client side of one game request on loopback, made the same way against the game
// server and its floors: connect, send the request frame at once (the server reads it after its accept
// frame), read until the server closes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace bench {

inline int ConnectLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// True when the server closed in order; received gets every byte, accept frame included.
inline bool Exchange(int port, const std::vector<uint8_t>& request, std::vector<uint8_t>* received = nullptr,
                     size_t* receivedBytes = nullptr) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        close(fd);
        return false;
    }
    uint8_t buffer[16384];
    size_t got = 0;
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
        got += size_t(n);
        if (received) received->insert(received->end(), buffer, buffer + n);
    }
    close(fd);
    if (receivedBytes) *receivedBytes = got;
    return n == 0;
}

} // namespace bench

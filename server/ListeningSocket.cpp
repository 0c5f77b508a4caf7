/*
 * Opens a TCP listener and an epoll set that reports two things: a waiting connection and a
 * request to stop. Open has to succeed before a loop can wait on the set; Accept then takes
 * connections from the listener, and RequestStop makes the event descriptor readable to wake the
 * loop. Each descriptor goes into its member as soon as it is made, so the destructor also closes
 * what a failed Open left behind.
 */
#include "server/ListeningSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

ListeningSocket::~ListeningSocket() {
    if (listener_ >= 0) close(listener_);
    if (epoll_ >= 0) close(epoll_);
    if (stopEvent_ >= 0) close(stopEvent_);
}

bool ListeningSocket::Open(const std::string& host, int port, int backlog, const std::string& what,
                           std::string& error) {
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    // inet_pton takes numeric addresses only, so a host name ends in the error branch. The branch
    // taken fixes the address family for the rest of the function.
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        addressLength = sizeof *v4;
    } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        addressLength = sizeof *v6;
    } else {
        error = "bad " + what + "listen address " + host;
        return false;
    }
    listener_ = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int on = 1;
    // Both reuse options take effect at bind, so they are set before it.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (reusePort_ && setsockopt(listener_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        error = std::string("SO_REUSEPORT: ") + std::strerror(errno);
        return false;
    }
    if (address.ss_family == AF_INET6) {
        // "::" takes IPv4 clients too, whatever the system's default; other addresses are v6 only.
        const int v6only = IN6_IS_ADDR_UNSPECIFIED(&v6->sin6_addr) ? 0 : 1;
        setsockopt(listener_, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), addressLength) != 0 ||
        listen(listener_, backlog) != 0) {
        error = what + "listen on " + FormatAddress(host, port) + ": " + std::strerror(errno);
        return false;
    }
    // With port 0 the kernel chooses at bind, so the real port has to be read back.
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.ss_family == AF_INET6 ? v6->sin6_port : v4->sin_port);

    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    stopEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || stopEvent_ < 0) {
        error = std::string("epoll: ") + std::strerror(errno);
        return false;
    }
    // Without EPOLLET the set is level-triggered: a connection not yet accepted, or a stop event
    // not yet read, is reported again at the next wait. data.fd tells the two apart.
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event);
    event.data.fd = stopEvent_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, stopEvent_, &event);
    return true;
}

int ListeningSocket::Accept(std::string& address) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd =
        accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Real failures, such as running out of descriptors, leave here too; errno tells them from an
    // empty queue, and address keeps its old value.
    if (fd < 0) return fd;
    char text[INET6_ADDRSTRLEN] = "?";
    if (peer.ss_family == AF_INET6) {
        const in6_addr& in = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        // An IPv4 client of a dual-stack socket is named as IPv4, as on an IPv4 socket.
        if (IN6_IS_ADDR_V4MAPPED(&in))
            inet_ntop(AF_INET, &in.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &in, text, sizeof text);
    } else {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, text, sizeof text);
    }
    address = text;
    return fd;
}

std::string ListeningSocket::FormatAddress(const std::string& host, int port) {
    // A colon marks an IPv6 host: "::" with port 80 gives "[::]:80".
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

void ListeningSocket::RequestStop() {
    if (stopEvent_ < 0) return;
    // An eventfd takes 8-byte values and adds them to its counter, so repeated requests merge into
    // one readable event.
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = write(stopEvent_, &one, sizeof one);
}

/*
 * Opens the listener, the epoll set and the eventfd that a server loop needs, and closes them in
 * the destructor. Open must succeed before the loop waits on the set; when it fails halfway, what
 * it opened stays in the members until destruction. RequestStop makes the eventfd readable, which
 * wakes the wait.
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
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // This option has to be set before bind to have an effect, and unlike SO_REUSEADDR its failure
    // is an error.
    if (reusePort_ && setsockopt(listener_, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        error = std::string("SO_REUSEPORT: ") + std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Only a dotted IPv4 address passes; a host name such as "localhost" is refused.
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        error = "bad " + what + "listen address " + host;
        return false;
    }
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, backlog) != 0) {
        error = what + "listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof address;
    // For port 0 the kernel picks the port during bind, so the number is read back from the
    // socket.
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);

    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    stopEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || stopEvent_ < 0) {
        error = std::string("epoll: ") + std::strerror(errno);
        return false;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listener_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &event);
    event.data.fd = stopEvent_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, stopEvent_, &event);
    return true;
}

void ListeningSocket::RequestStop() {
    // Before Open there is no event to signal, and the call does nothing.
    if (stopEvent_ < 0) return;
    const uint64_t one = 1;
    // The eventfd keeps its count until someone reads it, so a stop requested before the loop
    // waits is not lost.
    [[maybe_unused]] ssize_t n = write(stopEvent_, &one, sizeof one);
}

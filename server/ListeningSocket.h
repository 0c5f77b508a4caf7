#pragma once
// A non-blocking IPv4 or IPv6 listening socket with the epoll set that watches it and a stop event, as both
// the game server and the HTTP file server run them.
#include <cstdint>
#include <string>

class ListeningSocket {
public:
    ListeningSocket() = default;
    ~ListeningSocket();
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    // Lets other processes bind the same host:port (SO_REUSEPORT); set before Open.
    void SetReusePort(bool on) { reusePort_ = on; }
    // Binds host:port (port 0 picks a free one) and sets up the epoll set with the listener and the
    // stop event in it. `what` names the server in error messages.
    bool Open(const std::string& host, int port, int backlog, const std::string& what, std::string& error);

    // The next waiting connection (non-blocking, close-on-exec) and the client's address as text
    // (an IPv4 client of a dual-stack "::" socket as plain IPv4); -1 when none waits.
    int Accept(std::string& address);
    // "host:port", with brackets around an IPv6 host.
    static std::string FormatAddress(const std::string& host, int port);

    int Listener() const { return listener_; }
    int Epoll() const { return epoll_; }
    int StopEvent() const { return stopEvent_; }
    // The bound port (the chosen one when 0 was asked for).
    int Port() const { return port_; }
    bool IsOpen() const { return epoll_ >= 0; }

    // Wakes the loop waiting on the epoll set; safe from any thread and from signal handlers.
    void RequestStop();

private:
    int listener_ = -1;
    int epoll_ = -1;
    int stopEvent_ = -1;
    int port_ = 0;
    bool reusePort_ = false;
};

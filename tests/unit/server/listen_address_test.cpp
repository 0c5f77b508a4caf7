// Both ports on IPv6 as well as IPv4, and the readiness notice a service manager waits for.
#include "server/HealthCheck.h"
#include "server/HttpFileServer.h"
#include "server/WebSocketHandshake.h"
#include "test_server_harness.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/un.h>

#include <algorithm>
#include <thread>

namespace {

// Binds a throwaway socket to ::1 with port 0, so the kernel picks a free port and the probe
// cannot collide with a running server. Without IPv6 support socket() fails, and without a ::1
// address bind() fails; either way the IPv6 tests skip instead of failing.
bool HaveIPv6Loopback() {
    const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) close(fd);
    return ok;
}

// A connected socket to host:port (an IPv4 or IPv6 literal), or -1.
int Connect(const char* host, int port) {
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET, host, &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(uint16_t(port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, host, &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(uint16_t(port));
        length = sizeof *v6;
    }
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With this time-out a silent server makes recv return -1 after ten seconds, which the read
    // loops below take as the end, so a test fails instead of hanging.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        close(fd);
        return -1;
    }
    // The caller owns the descriptor and has to close it.
    return fd;
}

// The server speaks first on the game port: a whole accept frame.
bool GetsAcceptFrame(const char* host, int port) {
    const int fd = Connect(host, port);
    if (fd < 0) return false;
    CFrameAssembler assembler;
    bool got = false;
    uint8_t buffer[512];
    while (!got) {
        // TCP may deliver the frame in pieces, so each one goes to the assembler until its
        // callback reports a whole frame. A close by the server (0) or the time-out (-1) ends the
        // loop with got still false.
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        assembler.Feed(buffer, size_t(n), [&](const uint8_t*, size_t) { got = true; });
    }
    close(fd);
    return got;
}

// Asks for "Connection: close" so that the end of the stream marks the end of the reply, and no
// Content-Length has to be read. A failed connection gives an empty string, which then fails the
// callers' check of the status line.
std::string HttpGet(const char* host, int port, const std::string& path) {
    const int fd = Connect(host, port);
    if (fd < 0) return {};
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, size_t(n));
    close(fd);
    return reply;
}

// Runs the server inside the test process, once for each listen address. Port 0 lets the kernel
// choose, so Port() is read only after Start has succeeded. Both rounds use the same database
// file; the first server is stopped and destroyed at the end of its round, before the second is
// created.
TEST(ListenAddressTest, GamePortOnIPv6LoopbackAndDualStackWildcard) {
    if (!HaveIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    const std::string dir = testserver::MakeTempDir();
    for (const char* host : {"::1", "::"}) {
        ServerConfig config;
        config.listenHost = host;
        config.listenPort = 0;
        config.quiet = true;
        config.databasePath = dir + "/game.db";
        GameServer server(config);
        std::string error;
        ASSERT_TRUE(server.Start(error)) << host << ": " << error;
        // Run holds its thread until the stop request. Keep the checks from here to the join as
        // EXPECT: a failing ASSERT would return with the thread still joinable, and destroying
        // such a std::thread ends the whole test program.
        std::thread loop([&server] { server.Run(); });
        EXPECT_TRUE(GetsAcceptFrame("::1", server.Port())) << host;
        // "::" also takes IPv4 clients; "::1" is IPv6 only.
        if (std::string(host) == "::")
            EXPECT_TRUE(GetsAcceptFrame("127.0.0.1", server.Port()));
        else
            EXPECT_LT(Connect("127.0.0.1", server.Port()), 0);
        server.RequestStop();
        loop.join();
    }
    std::filesystem::remove_all(dir);
}

TEST(ListenAddressTest, HttpSideOnIPv6AndItsOwnOriginInBrackets) {
    if (!HaveIPv6Loopback()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    const std::string dir = testserver::MakeTempDir();
    HttpFileServer http("::1", 0, dir);
    http.SetQuiet(true);
    // The route is set before the loop thread exists, so no other thread uses the object while it
    // is being configured.
    http.SetRoute(kHealthPath, [] { return HealthReply(HealthStatus{}); });
    std::string error;
    ASSERT_TRUE(http.Start(error)) << error;
    std::thread loop([&http] { http.Run(); });
    const std::string reply = HttpGet("::1", http.Port(), kHealthPath);
    // rfind with position 0 is a "starts with" test: it gives 0 on a match and npos otherwise,
    // also for an empty reply.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
    http.RequestStop();
    loop.join();
    std::filesystem::remove_all(dir);

    // In a URL an IPv6 address needs brackets, since its colons would otherwise run into the one
    // before the port. The policy is given the bare "::1" and still has to expect "[::1]:10080" in
    // the Origin header.
    const OriginPolicy own = OriginPolicy::OwnAddress("::1", 10080);
    EXPECT_TRUE(own.Allows("http://[::1]:10080"));
    EXPECT_TRUE(own.Allows("http://localhost:10080"));
    EXPECT_FALSE(own.Allows("http://::1:10080"));
}

// A service manager's notify socket: a datagram socket the server writes "READY=1" to.
class NotifySocket {
public:
    // Binding creates the socket file in a fresh directory, so no leftover file can make it fail.
    // A gtest ASSERT cannot be used in a constructor, so the result is kept for the test to check
    // through bound().
    NotifySocket() {
        path_ = testserver::MakeTempDir() + "/notify";
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path_.c_str());
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    // Closing a Unix socket leaves its file behind, so the directory made for it is removed as
    // well.
    ~NotifySocket() {
        close(fd_);
        std::filesystem::remove_all(std::filesystem::path(path_).parent_path());
    }
    bool bound() const { return bound_; }
    const std::string& path() const { return path_; }
    // The next message, or "" after the time-out.
    std::string Next(int timeoutMs) {
        // One recv takes one datagram, so messages never run together. A time-out of 0 looks only
        // at what is already queued.
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return {};
        char buffer[512];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, size_t(n)) : std::string();
    }

private:
    std::string path_;
    int fd_ = -1;
    bool bound_ = false;
};

TEST(ReadinessTest, ReadyIsSentOnceBothPortsListen) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    NotifySocket notify;
    ASSERT_TRUE(notify.bound());
    const std::string dir = testserver::MakeTempDir();
    // A child process gets its environment when it starts, so the variable must be set before the
    // server is launched. It is cleared right after, so that servers started by later tests do not
    // inherit this socket.
    setenv("NOTIFY_SOCKET", notify.path().c_str(), 1);
    testserver::ServerProcess server(
        {"--db", dir + "/game.db", "--http-listen", "127.0.0.1:0", "--content-dir", dir, "--quiet"});
    unsetenv("NOTIFY_SOCKET");
    ASSERT_GT(server.port(), 0) << server.output();
    ASSERT_GT(server.httpPort(), 0) << server.output();
    const std::string ready = notify.Next(60000);
    EXPECT_NE(ready.find("READY=1"), std::string::npos) << ready;
    EXPECT_TRUE(GetsAcceptFrame("127.0.0.1", server.port()));
    EXPECT_EQ(HttpGet("127.0.0.1", server.httpPort(), kHealthPath).rfind("HTTP/1.1 200", 0), 0u);
    EXPECT_EQ(notify.Next(0), ""); // once
    const int status = server.StopWith(SIGTERM);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // A datagram stays queued in the receiving socket after its sender has exited, so this message
    // can still be read once StopWith has returned.
    EXPECT_NE(notify.Next(10000).find("STOPPING=1"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(ReadinessTest, NotReadyWhileAPortCannotListen) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    // The HTTP side's port is held by someone else.
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at 0 for the kernel to choose; getsockname then writes the chosen one back
    // into the same struct, in network byte order, hence the ntohs below. The holder stays open
    // until the server has stopped, or the port would become free.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    socklen_t length = sizeof a;
    getsockname(holder, reinterpret_cast<sockaddr*>(&a), &length);
    NotifySocket notify;
    ASSERT_TRUE(notify.bound());
    const std::string dir = testserver::MakeTempDir();
    setenv("NOTIFY_SOCKET", notify.path().c_str(), 1);
    testserver::ServerProcess server({"--db", dir + "/game.db", "--http-listen",
                                      "127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "--content-dir",
                                      dir});
    unsetenv("NOTIFY_SOCKET");
    // The game port must open even though the HTTP port cannot, so the server keeps running and
    // only its readiness is withheld.
    ASSERT_GT(server.port(), 0) << server.output();
    server.StopWith(SIGTERM);
    EXPECT_NE(server.output().find("not ready"), std::string::npos) << server.output();
    // The server has exited by now, so nothing new can arrive and the first empty result means the
    // queue is drained. Other messages are allowed; just READY=1 is not.
    for (std::string message; !(message = notify.Next(0)).empty();)
        EXPECT_EQ(message.find("READY=1"), std::string::npos);
    close(holder);
    std::filesystem::remove_all(dir);
}

} // namespace

// A reply on a slow network: a client that reads slowly but steadily gets all of it, and one that
// reads nothing for the idle time-out is closed.
#include "AdsTestSupport.h"
#include "HttpTestSupport.h"

#include <netinet/tcp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace ads_test;
using Clock = std::chrono::steady_clock;

template <typename Condition> bool WaitFor(Condition condition, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The body length a reply's head announces; 0 when there is none.
size_t AnnouncedLength(const std::string& reply) {
    const size_t field = reply.find("Content-Length: ");
    return field == std::string::npos ? 0 : std::stoul(reply.substr(field + 16));
}

// A client on something like a real link: segments of an ordinary size (not the loopback's 64 KB,
// which stall in small windows) and a small receive window.
int SlowLinkClient(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int segment = 1400, window = 16 * 1024;
    setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    timeval timeout{3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

class HttpStreamingTest : public testing::Test {
protected:
    void SetUp() override {
        WriteFile(root_.path() + "/content/ad_info/a.plist", "<plist/>");
        WriteFile(root_.path() + "/web/index.html", "<!doctype html>");
        WriteFile(root_.path() + "/web/medium.bin", std::string(kMedium, 'm'));
    }
    std::unique_ptr<http_test::RunningFileServer> Serve(HttpLimits limits = {}) {
        auto server = std::make_unique<http_test::RunningFileServer>(root_.path() + "/content", limits,
                                                                     root_.path() + "/web");
        EXPECT_TRUE(server->started());
        return server;
    }
    static constexpr size_t kMedium = 140 * 1000;
    TempDir root_{"http-streaming"};
};

TEST_F(HttpStreamingTest, TheIdleTimeOutCountsProgressNotCompletion) {
    HttpLimits limits;
    limits.idleTimeoutSeconds = 2;
    limits.socketSendBuffer = 8192; // so that most of the reply waits on the server's side
    auto server = Serve(limits);
    const std::string request = "GET /medium.bin HTTP/1.1\r\nHost: x\r\n\r\n";

    // 20 KB/s in small steady reads through a small window: over three times the idle time-out in all.
    const int steady = SlowLinkClient(server->port());
    ASSERT_GE(steady, 0);
    send(steady, request.data(), request.size(), MSG_NOSIGNAL);
    std::string got;
    char buffer[2000];
    const auto start = Clock::now();
    for (int step = 1; got.size() < kMedium + 100 && step < 1000; ++step) {
        const ssize_t n = recv(steady, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
        std::this_thread::sleep_until(start + step * std::chrono::milliseconds(100));
        const size_t head = got.find("\r\n\r\n");
        if (head != std::string::npos && got.size() - head - 4 >= AnnouncedLength(got)) break;
    }
    close(steady);
    const size_t head = got.find("\r\n\r\n");
    ASSERT_NE(head, std::string::npos) << got.size() << " bytes";
    EXPECT_EQ(got.size() - head - 4, kMedium)
        << "cut after " << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
        << " ms";

    // One that asks and then reads nothing is closed after the idle time-out, its reply unfinished.
    const int silent = SlowLinkClient(server->port());
    ASSERT_GE(silent, 0);
    send(silent, request.data(), request.size(), MSG_NOSIGNAL);
    ASSERT_TRUE(WaitFor([&] { return server->served() >= 2; }, std::chrono::seconds(10)));
    EXPECT_TRUE(WaitFor([&] { return server->openConnections() == 0; }, std::chrono::seconds(10)))
        << "a client that reads nothing is still served";
    ssize_t last = 0;
    while ((last = recv(silent, buffer, sizeof buffer, 0)) > 0) {
    }
    EXPECT_EQ(last, 0) << "no orderly end: " << std::strerror(errno);
    close(silent);
}

} // namespace

// How the HTTP side ends a connection that it answered last: after "Connection: close", an HTTP/1.0
// request or a refusal, the reply arrives whole even when the client sends more bytes after its
// request (a stray CRLF, a pipelined request that will not be answered), and the connection ends with
// an orderly close, not a reset.
#include "AdsTestSupport.h"
#include "HttpTestSupport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace ads_test;

constexpr size_t kBigSize = 3500 * 1000;

struct Received {
    std::string bytes;
    int error = 0; // errno of the read that ended it; 0 for the server's orderly close
};

// Sends first, then 50 ms later the bytes a client sends on, and only then reads, as fast as it can,
// until the connection ends: by then the reply cannot all be in the kernel's buffers.
Received Exchange(int port, const std::string& first, const std::string& later) {
    Received got;
    const int fd = http_test::ConnectFrom(port, "127.0.0.1", 5000);
    if (fd < 0) {
        got.error = errno;
        return got;
    }
    const int small = 64 * 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    send(fd, first.data(), first.size(), MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    send(fd, later.data(), later.size(), MSG_NOSIGNAL);
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            got.bytes.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        got.error = n == 0 ? 0 : errno;
        break;
    }
    close(fd);
    return got;
}

// The length of every reply's body in order, parsed from the bytes as a client would.
std::vector<size_t> BodyLengths(const std::string& bytes) {
    std::vector<size_t> lengths;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t headEnd = bytes.find("\r\n\r\n", at);
        if (headEnd == std::string::npos) break;
        const size_t field = bytes.find("Content-Length: ", at);
        if (field == std::string::npos || field > headEnd) break;
        const size_t length = std::stoul(bytes.substr(field + 16));
        const size_t available = bytes.size() - (headEnd + 4);
        lengths.push_back(std::min(length, available));
        at = headEnd + 4 + length;
    }
    return lengths;
}

TEST(HttpClosing, TheLastReplyArrivesWholeAndTheConnectionEndsInOrder) {
    TempDir root("http-closing");
    WriteFile(root.path() + "/content/ad_info/a.plist", "<plist/>");
    WriteFile(root.path() + "/web/index.html", "<!doctype html>");
    WriteFile(root.path() + "/web/big.wasm", std::string(kBigSize, 'w'));
    http_test::RunningFileServer server(root.path() + "/content", HttpLimits{}, root.path() + "/web");
    ASSERT_TRUE(server.started());
    const std::string get = "GET /big.wasm HTTP/1.1\r\nHost: x\r\n";
    const std::string second = "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n";
    const struct {
        const char* name;
        std::string first;
        std::string later;
        std::vector<size_t> bodies;
    } cases[] = {
        {"close, then a stray CRLF", get + "Connection: close\r\n\r\n", "\r\n", {kBigSize}},
        {"close, then a pipelined request", get + "Connection: close\r\n\r\n", second, {kBigSize}},
        {"HTTP/1.0, then a pipelined request", "GET /big.wasm HTTP/1.0\r\n\r\n", second, {kBigSize}},
        {"a refusal after the file, then more",
         get + "\r\nGET / HTTP/1.1\r\nContent-Length: 5\r\n\r\n",
         "abcde" + second,
         {kBigSize, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 3; ++run) {
            const Received got = Exchange(server.port(), c.first, c.later);
            EXPECT_EQ(got.error, 0) << "the connection ended with " << std::strerror(got.error) << " after "
                                    << got.bytes.size() << " bytes";
            EXPECT_EQ(BodyLengths(got.bytes), c.bodies) << "run " << run;
        }
    }
}

} // namespace

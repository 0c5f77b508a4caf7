// A connection's pending output: bytes of its own and a shared answer frame leave in the order they were
// queued, whole and once, however little the socket takes at a time.
#include "server/ServerConnection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes that never repeat with a short period, so that a chunk sent twice or out of place shows.
Bytes Pattern(uint32_t seed, size_t length) {
    Bytes bytes(length);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// Reads what is there without waiting.
void Drain(int fd, Bytes& into) {
    uint8_t buffer[65536];
    for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        into.insert(into.end(), buffer, buffer + n);
}

TEST(ServerConnectionOutput, SharedFrameKeepsItsPlaceAmongTheOtherBytes) {
    const auto shared = std::make_shared<const Bytes>(Pattern(7, 400000)); // more than the socket holds
    const Bytes before = Pattern(1, 40), after = Pattern(3, 25);
    const struct {
        const char* what;
        bool flushBeforeShared; // the bytes before it already gone
        bool queueAfterWhileSending;
    } cases[] = {
        {"queued together", false, false},
        {"after what was already sent", true, false},
        {"more queued while the shared frame is half sent", true, true},
        {"more queued while the own bytes are half sent", false, true},
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        ServerConnection connection(fds[0], "test");
        Bytes received, expected = before;
        expected.insert(expected.end(), shared->begin(), shared->end());
        connection.QueueRaw(before.data(), before.size());
        if (c.flushBeforeShared) {
            ASSERT_TRUE(connection.Flush());
            Drain(fds[1], received);
        }
        connection.QueueShared(shared);
        ASSERT_TRUE(connection.Flush());
        ASSERT_TRUE(connection.HasOutput()) << c.what << ": the socket took it all, nothing is shown";
        if (c.queueAfterWhileSending) {
            connection.QueueRaw(after.data(), after.size());
            expected.insert(expected.end(), after.begin(), after.end());
        }
        for (int round = 0; connection.HasOutput() && round < 10000; ++round) {
            Drain(fds[1], received);
            ASSERT_TRUE(connection.Flush());
        }
        Drain(fds[1], received);
        EXPECT_FALSE(connection.HasOutput()) << c.what;
        EXPECT_EQ(received, expected) << c.what;
        close(fds[0]);
        close(fds[1]);
    }
}

} // namespace

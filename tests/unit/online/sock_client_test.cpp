/*
 * Drives a real CSockClient over TCP against a Peer that listens on the loopback address of the
 * same process. A test connects the client, lets the peer accept, then exchanges frames in either
 * direction and compares whole bodies. Incoming traffic reaches the Recorder through the client's
 * callbacks while the test thread merely sleeps in WaitFor, so what they share is guarded by a
 * mutex or an atomic. Accept belongs after Connect, because it blocks the test thread until a
 * connection arrives.
 */
#include "online/SockClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The condition is tested before the clock, so one that already holds succeeds at once; the result
// is false when the limit passes without it.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// One loopback listener that accepts a single connection.
class Peer {
public:
    Peer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The zeroed port asks the system for a free one, which getsockname reads back below, so
        // tests running side by side don't collide.
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 4);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Peer() {
        CloseConnection();
        close(listener_);
    }
    int port() const { return port_; }
    void Accept() { connection_ = accept(listener_, nullptr, nullptr); }
    void Write(const Bytes& bytes) {
        ASSERT_EQ(write(connection_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void CloseConnection() {
        if (connection_ >= 0) close(connection_);
        // -1 marks the connection as closed, so the destructor's second call doesn't close a
        // descriptor number that may have been reused.
        connection_ = -1;
    }
    // Reads frames until count bodies arrived or the time is up.
    std::vector<Bytes> ReadBodies(size_t count) {
        std::vector<Bytes> bodies;
        CFrameAssembler assembler;
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (bodies.size() < count && std::chrono::steady_clock::now() < end) {
            uint8_t buffer[512];
            // A read gives up after 100000 microseconds, so the loop gets back to its 3 s deadline
            // when the client stays silent.
            timeval tv{0, 100000};
            setsockopt(connection_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            const ssize_t n = read(connection_, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) continue;
            // One read may hold several frames or part of one; the assembler carries the remainder
            // to the next pass, but it is gone when this call returns.
            assembler.Feed(buffer, size_t(n),
                           [&](const uint8_t* b, size_t len) { bodies.emplace_back(b, b + len); });
        }
        return bodies;
    }

private:
    int listener_ = -1;
    int connection_ = -1;
    int port_ = 0;
};

struct Recorder : CSockClientDelegate {
    std::mutex mutex;
    std::vector<Bytes> bodies;
    std::atomic<int> disconnects{0};
    CSockClient* disconnectOnFirst = nullptr;
    void OnDisconnect() override { ++disconnects; }
    void OnRecv(const uint8_t* body, size_t length) override {
        std::lock_guard<std::mutex> hold(mutex);
        bodies.emplace_back(body, body + length);
        // Runs with the mutex held, so Disconnect must not lead back into OnRecv or Count on this
        // thread.
        if (disconnectOnFirst) disconnectOnFirst->Disconnect();
    }
    size_t Count() {
        std::lock_guard<std::mutex> hold(mutex);
        return bodies.size();
    }
};

Bytes Body(uint8_t tag, size_t length = 12) {
    Bytes b(length, tag);
    return b;
}

Bytes Frame(const Bytes& body) {
    Bytes out;
    CFrameWriter().Append(body.data(), body.size(), out);
    return out;
}

// Owns a client for one test and releases it on the test thread.
struct ClientHolder {
    // Tests declare the holder after the recorder, so it is destroyed first and the delegate
    // outlives this reference.
    eng::RefPtr<CSockClient> client;
    explicit ClientHolder(CSockClientDelegate* d) : client(eng::adopt(CSockClient::create(d))) {}
};

TEST(SockClientTest, SendsQueuedBeforeConnectArriveWholeAndInOrder) {
    Peer peer;
    Recorder recorder;
    ClientHolder holder(&recorder);
    // Queued before the connection exists.
    holder.client->Send(Body(1).data(), 12);
    holder.client->Connect("127.0.0.1", peer.port());
    peer.Accept();
    // The lengths run from 208 to 508 and total 1432 bytes, more than the 512-byte buffer in
    // ReadBodies, so the frames have to be put together across reads.
    for (uint8_t tag = 2; tag <= 5; ++tag)
        holder.client->Send(Body(tag, 8 + tag * 100).data(), 8 + tag * 100);
    const auto bodies = peer.ReadBodies(5);
    ASSERT_EQ(bodies.size(), 5u);
    EXPECT_EQ(bodies[0], Body(1));
    for (uint8_t tag = 2; tag <= 5; ++tag) EXPECT_EQ(bodies[tag - 1], Body(tag, 8 + tag * 100));
}

// The manager sends the avatar and turns to its next request at once, which disconnects this
// client: bytes queued on a connected socket must still reach the server.
TEST(SockClientTest, DisconnectRightAfterSendStillDeliversOnAConnectedSocket) {
    Peer peer;
    Recorder recorder;
    ClientHolder holder(&recorder);
    holder.client->Connect("127.0.0.1", peer.port());
    peer.Accept();
    // An answer that arrives proves the connection is up, as the server's greeting does.
    peer.Write(Frame(Body(7)));
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 1; }));
    holder.client->Send(Body(8, 40).data(), 40);
    holder.client->Disconnect();
    const auto bodies = peer.ReadBodies(1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], Body(8, 40));
}

TEST(SockClientTest, HostNameIsResolvedOnTheWorker) {
    Peer peer;
    Recorder recorder;
    ClientHolder holder(&recorder);
    // The listener is bound to the IPv4 loopback address, so Accept returns only if the name leads
    // there.
    holder.client->Connect("localhost", peer.port());
    peer.Accept();
    peer.Write(Frame(Body(9)));
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 1; }));
}

TEST(SockClientTest, PeerCloseGivesExactlyOneDisconnect) {
    Peer peer;
    Recorder recorder;
    ClientHolder holder(&recorder);
    holder.client->Connect("127.0.0.1", peer.port());
    peer.Accept();
    peer.Write(Frame(Body(3)));
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() == 1; }));
    peer.CloseConnection();
    ASSERT_TRUE(WaitFor([&] { return recorder.disconnects.load() == 1; }));
    // Leaves time for a wrong second callback to show up before the count is checked again.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.disconnects.load(), 1);
    EXPECT_TRUE(holder.client->IsClosed());
    holder.client->Disconnect(); // already closed: nothing happens
    holder.client->Send(Body(1).data(), 12);
}

TEST(SockClientTest, DisconnectInsideRecvStopsFurtherCallbacks) {
    Peer peer;
    Recorder recorder;
    ClientHolder holder(&recorder);
    recorder.disconnectOnFirst = holder.client;
    holder.client->Connect("127.0.0.1", peer.port());
    peer.Accept();
    Bytes two = Frame(Body(1));
    const Bytes second = Frame(Body(2));
    // Joined into one write, so the second body is likely to be waiting already when the first one
    // triggers Disconnect.
    two.insert(two.end(), second.begin(), second.end());
    peer.Write(two);
    ASSERT_TRUE(WaitFor([&] { return recorder.Count() >= 1; }));
    peer.CloseConnection();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(recorder.Count(), 1u);
    // The client ended the connection itself, so neither that nor the peer's close may be
    // reported.
    EXPECT_EQ(recorder.disconnects.load(), 0);
    EXPECT_TRUE(holder.client->IsClosed());
}

TEST(SockClientTest, OversizedHeaderClosesTheConnection) {
    Peer peer;
    Recorder recorder;
    ClientHolder holder(&recorder);
    holder.client->Connect("127.0.0.1", peer.port());
    peer.Accept();
    Bytes header(16, 0);
    // 0x10 * 65536 = 1048576, so byte 6 carries the third-lowest byte of the length.
    header[6] = 0x10; // 1 MiB announced
    peer.Write(header);
    ASSERT_TRUE(WaitFor([&] { return holder.client->IsClosed(); }));
    // Read without another wait, so OnDisconnect has to have run before IsClosed turns true.
    EXPECT_EQ(recorder.disconnects.load(), 1);
    EXPECT_EQ(recorder.Count(), 0u);
}

} // namespace

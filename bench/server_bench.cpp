// Game server throughput and latency on loopback, each beside a trivial server that moves the same
// bytes (accept frame, request frame, canned answer, close) without decoding or storage, and the same
// requests through the HTTP side's WebSocket as a browser makes them (handshake included). The store
// runs as the server's default does (commits durable against a crash of the process);
// MG_BENCH_FULL_SYNC=1 measures it with --full-sync (durable against power loss too).
#include "protocol/FrameCodec.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/GameServer.h"
#include "server/WebSocketFrame.h"
#include "server/WebSocketGateway.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// Also the number of accounts and score requests prepared, so that each thread of a 50-thread run
// writes to an account of its own.
constexpr int kClients = 50;

// Turns a packet into the bytes that go on the wire. Requests are framed once during setup, which
// keeps encoding out of the timed loops.
Bytes Frame(const CPacketBase& packet) {
    Bytes out;
    CFrameWriter().Append(packet.GetData(), packet.GetDataSize(), out);
    return out;
}

// Returns a blocking socket that the caller must close, or -1 when the connection is refused.
int ConnectLoopback(int port) {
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
    // Small requests leave at once instead of waiting for earlier data to be acknowledged, a wait
    // that would show up in the latency figures.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// One request as the game makes it: read the accept frame, send the request, read until the server
// closes. Returns the bytes received after the accept frame, or -1.
long Exchange(int port, const Bytes& request, size_t acceptSize) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return -1;
    uint8_t buffer[16384];
    size_t got = 0;
    // TCP may deliver the accept frame in pieces, so bytes are counted until it is complete. Its
    // content is not looked at.
    while (got < acceptSize) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        got += size_t(n);
    }
    // The last read may already hold the start of the answer. With an accept frame of 20 bytes and
    // 24 received, 4 belong to the answer.
    long answer = static_cast<long>(got - acceptSize);
    // MSG_NOSIGNAL makes a connection closed by the server an ordinary error here; otherwise
    // SIGPIPE would end the whole benchmark. A short send counts as a failure too.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        close(fd);
        return -1;
    }
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // The server's close marks the end of the answer. An answer of 0 bytes is still a success,
        // which score writes against the comparison server depend on.
        if (n <= 0) break;
        answer += n;
    }
    close(fd);
    return answer;
}

// The same over the WebSocket: the upgrade, the accept message, the request in one masked message, then
// everything until the server closes. Returns the payload bytes after the accept message, or -1.
long WebSocketExchange(int port, const Bytes& request) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return -1;
    const std::string upgrade = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n";
    // Handshake and request share one buffer and leave in one send, which saves a round trip per
    // exchange.
    Bytes message(upgrade.begin(), upgrade.end());
    // The WebSocket standard requires clients to mask their frames. A fixed key keeps the bytes
    // the same in every exchange.
    const uint8_t mask[4] = {9, 8, 7, 6};
    websocket::AppendClientFrame(websocket::OpBinary, request.data(), request.size(), mask, message);
    // The request may follow the handshake at once: the server reads it after the accept message.
    if (send(fd, message.data(), message.size(), MSG_NOSIGNAL) != ssize_t(message.size())) {
        close(fd);
        return -1;
    }
    std::string head;
    uint8_t buffer[16384];
    websocket::Reader reader(1 << 20, false);
    long payload = 0, messages = 0;
    bool closed = false;
    for (ssize_t n; !closed && (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        size_t at = 0;
        // Until the blank line that ends the HTTP head has been seen, everything received is
        // collected in head. After that this test fails and whole buffers go to the reader.
        if (head.find("\r\n\r\n") == std::string::npos) {
            head.append(reinterpret_cast<const char*>(buffer), size_t(n));
            const size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            // Finds where the frames start when they share a read with the end of the head. With n
            // = 200, 250 bytes in head and the blank line at 146, 250 - 146 - 4 = 100 bytes are
            // frames, so reading starts at 100.
            at = size_t(n) - (head.size() - end - 4);
        }
        reader.Feed(buffer + at, size_t(n) - at, [&](const websocket::Event& e) {
            // The first binary message is the accept message and is not counted. The counter moves
            // on binary messages only, so other kinds cannot shift it.
            if (e.kind == websocket::OpBinary && messages++ > 0) payload += long(e.length);
            if (e.kind == websocket::OpClose) closed = true;
        });
    }
    close(fd);
    // Success needs both the 101 status and a close frame. A connection that merely drops counts
    // as a failure, even if the payload arrived.
    return head.rfind("HTTP/1.1 101", 0) == 0 && closed ? payload : -1;
}

// The comparison server: the accept frame on connect, the canned answer once a whole request frame is
// in, then close. One epoll thread, like the game server.
class EchoServer {
public:
    // Binds to port 0 so that the kernel picks a free port, then reads it back with getsockname.
    // The socket is listening before the constructor returns, so clients may connect at once. The
    // thread starts last because Run uses the descriptors set up here.
    EchoServer(Bytes acceptFrame, Bytes answer)
        : accept_(std::move(acceptFrame)), answer_(std::move(answer)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 256);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        stop_ = eventfd(0, EFD_NONBLOCK);
        Watch(listener_);
        Watch(stop_);
        thread_ = std::thread([this] { Run(); });
    }
    // The write wakes epoll_wait, and the join must come before any close, or Run could still be
    // using the descriptors. After the join, pending_ holds just the clients that were not
    // finished.
    ~EchoServer() {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(stop_, &one, sizeof one);
        thread_.join();
        for (auto& [fd, pending] : pending_) close(fd);
        close(listener_);
        close(epoll_);
        close(stop_);
    }
    int port() const { return port_; }

private:
    // Level-triggered: a socket with unread bytes is reported again on the next wait, which is why
    // Run can make do with one recv per event.
    void Watch(int fd) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }
    void Run() {
        epoll_event events[64];
        for (;;) {
            // The timeout merely goes round the loop again; stopping depends on the stop_ event.
            // An interrupted wait returns -1 and skips the inner loop in the same way.
            const int n = epoll_wait(epoll_, events, 64, 250);
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == stop_) return;
                if (fd == listener_) {
                    int c;
                    // Takes all waiting connections in one go. The listener is non-blocking, so
                    // accept4 returns -1 once the queue is empty instead of blocking the only
                    // thread.
                    while ((c = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0) {
                        send(c, accept_.data(), accept_.size(), MSG_NOSIGNAL);
                        pending_[c] = 0;
                        Watch(c);
                    }
                    continue;
                }
                uint8_t buffer[16384];
                const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
                size_t& total = pending_[fd];
                if (got > 0) total += size_t(got);
                // A whole frame: its header says how long.
                if (got <= 0 || (total >= 16 && total >= 16 + size_t(buffer[4] | (buffer[5] << 8)))) {
                    // A client that has closed or failed gets no answer, just the clean-up below.
                    // For score writes the answer is empty, so nothing is sent and the client sees
                    // only the close.
                    if (got > 0) send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL);
                    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
                    close(fd);
                    // The kernel soon gives the same descriptor number to a new client, so the old
                    // entry must not outlive the socket. The reference total is dead after this.
                    pending_.erase(fd);
                }
            }
        }
    }

    Bytes accept_, answer_;
    int listener_ = -1, epoll_ = -1, stop_ = -1, port_ = 0;
    // Bytes received so far for each open client. Only the server thread touches it until the
    // destructor has joined that thread, so it needs no lock.
    std::map<int, size_t> pending_;
    std::thread thread_;
};

// The game server with a filled ranking, plus one account per benchmark client.
struct Fixture {
    // Holds the database file. mkdtemp creates it, and the destructor removes it once the server
    // is gone.
    std::string dir;
    std::unique_ptr<GameServer> server;
    std::thread thread;
    std::vector<std::string> accounts;
    Bytes acceptFrame, rankingRequest, rankingAnswer;
    std::vector<Bytes> scoreRequests;
    std::unique_ptr<EchoServer> rankingEcho, scoreEcho;
    std::unique_ptr<HttpFileServer> http;
    std::thread httpThread;

    Fixture() {
        char pattern[] = "/tmp/mg-bench-XXXXXX";
        // mkdtemp writes the final name into its argument, so the pattern has to be a writable
        // array and not a string literal.
        dir = mkdtemp(pattern);
        ServerConfig config;
        // Port 0 lets the system choose, so runs do not collide; callers ask Port() for the real
        // number.
        config.listenPort = 0;
        config.databasePath = dir + "/bench.db";
        config.quiet = true;
        // Only the presence of the variable counts: setting it to 0 turns full sync on as well.
        config.fullSync = getenv("MG_BENCH_FULL_SYNC") != nullptr;
        config.maxConnections = 1024;
        server = std::make_unique<GameServer>(config);
        std::string error;
        if (!server->Start(error)) {
            std::fprintf(stderr, "server_bench: %s\n", error.c_str());
            std::exit(1);
        }
        // Start runs on this thread so that its error can be reported and the port is known before
        // anything connects. Only the serving loop moves to the new thread.
        thread = std::thread([this] { server->Run(); });
        http = std::make_unique<HttpFileServer>("127.0.0.1", 0, dir);
        http->SetQuiet(true);
        if (!http->Start(error)) {
            std::fprintf(stderr, "server_bench: %s\n", error.c_str());
            std::exit(1);
        }
        // Needs the port that Start obtained, and is attached before the HTTP thread begins to
        // serve.
        ServeWebSocket(*http, *server, OriginPolicy::OwnAddress("127.0.0.1", http->Port()));
        httpThread = std::thread([this] { http->Run(); });

        CPacketSystemAcceptConnect accept;
        accept.Create();
        // Built here only for its length: Exchange and AnswerBytes use that to tell the greeting
        // from the answer.
        acceptFrame = Frame(accept);
        // 150 players with times and coins, so each ranking answer holds its full 100 entries.
        for (int i = 0; i < 150; ++i) {
            const std::string account = MakeAccount();
            CPacketScoreSendScore score;
            // The second argument runs from 12001 to 12001 + 149 x 37 = 17514 without repeating,
            // so no two players send the same one.
            score.Create(account, 12001 + i * 37, 20000, 1 + i % 40);
            Exchange(server->Port(), Frame(score), acceptFrame.size());
            if (i < kClients) accounts.push_back(account);
        }
        CPacketScoreReqRanking ranking;
        ranking.Create(accounts[0]);
        rankingRequest = Frame(ranking);
        // Taken after all 150 scores are in, so that the comparison server sends an answer of full
        // size. It is a snapshot: later score writes do not change it.
        rankingAnswer = AnswerBytes(rankingRequest);
        for (int c = 0; c < kClients; ++c) {
            CPacketScoreSendScore score;
            score.Create(accounts[c], 13000 + c, 20000, 5);
            scoreRequests.push_back(Frame(score));
        }
        rankingEcho = std::make_unique<EchoServer>(acceptFrame, rankingAnswer);
        // The empty answer makes this server close right after the request, sending nothing beyond
        // the accept frame.
        scoreEcho = std::make_unique<EchoServer>(acceptFrame, Bytes{});
    }
    // The HTTP side goes first because its WebSocket was given a reference to the game server.
    // Each thread is joined before its server is destroyed, and the directory is removed last,
    // when the database is no longer in use.
    ~Fixture() {
        rankingEcho.reset();
        scoreEcho.reset();
        http->RequestStop();
        httpThread.join();
        server->RequestStop();
        thread.join();
        server.reset();
        std::filesystem::remove_all(dir);
    }
    // Sends the request without waiting for the accept frame, then offers each incoming frame to
    // the answer type and keeps the ID from one that parses. Returns an empty string when none
    // does.
    std::string MakeAccount() {
        CPacketSystemReqMakeAccount request;
        request.Create(1);
        const Bytes frame = Frame(request);
        const int fd = ConnectLoopback(server->Port());
        send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
        CFrameAssembler assembler;
        std::string account;
        uint8_t buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
            assembler.Feed(buffer, size_t(n), [&](const uint8_t* body, size_t length) {
                CPacketSystemResMakeAccount answer;
                if (answer.SetPacket(body, length)) account = answer.GetAccountID();
            });
        }
        close(fd);
        return account;
    }
    // The bytes the game server answers a request with (re-framed once, for the comparison server).
    Bytes AnswerBytes(const Bytes& request) {
        const int fd = ConnectLoopback(server->Port());
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        Bytes all;
        uint8_t buffer[16384];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) all.insert(all.end(), buffer, buffer + n);
        close(fd);
        // Cuts off the greeting, so acceptFrame has to be set before this is called.
        return Bytes(all.begin() + static_cast<std::ptrdiff_t>(acceptFrame.size()), all.end());
    }
};

Fixture& TheFixture() {
    // The initialisation runs once even if several threads arrive together, but main calls this
    // first so that setup happens outside the benchmarks.
    static Fixture* fixture = new Fixture(); // lives until exit; torn down in main
    return *fixture;
}

void RunRequests(benchmark::State& state, int port, const Bytes& request) {
    const size_t acceptSize = TheFixture().acceptFrame.size();
    long failures = 0;
    for (auto _ : state) {
        if (Exchange(port, request, acceptSize) < 0) ++failures;
    }
    state.SetItemsProcessed(state.iterations());
    // The library adds the counter up over the threads and divides by their number: a single
    // failure among 50 threads shows as 0.02, so anything above zero means trouble. Failed
    // exchanges still count as items.
    state.counters["failures"] = benchmark::Counter(double(failures), benchmark::Counter::kAvgThreads);
}

// Needs no accept size, unlike RunRequests: the WebSocket's message boundaries separate the
// greeting from the answer.
void RunWebSocketRequests(benchmark::State& state, const Bytes& request) {
    long failures = 0;
    for (auto _ : state) {
        if (WebSocketExchange(TheFixture().http->Port(), request) < 0) ++failures;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failures"] = benchmark::Counter(double(failures), benchmark::Counter::kAvgThreads);
}

void BM_RankingRead_WebSocket(benchmark::State& state) {
    RunWebSocketRequests(state, TheFixture().rankingRequest);
}
void BM_ScoreWrite_WebSocket(benchmark::State& state) {
    // Thread indices 0 to 49 each pick a different account; a run with one thread takes the first.
    RunWebSocketRequests(state, TheFixture().scoreRequests[state.thread_index() % kClients]);
}

void BM_RankingRead_GameServer(benchmark::State& state) {
    RunRequests(state, TheFixture().server->Port(), TheFixture().rankingRequest);
}
void BM_RankingRead_BareEcho(benchmark::State& state) {
    RunRequests(state, TheFixture().rankingEcho->port(), TheFixture().rankingRequest);
}
void BM_ScoreWrite_GameServer(benchmark::State& state) {
    RunRequests(state, TheFixture().server->Port(),
                TheFixture().scoreRequests[state.thread_index() % kClients]);
}
void BM_ScoreWrite_BareEcho(benchmark::State& state) {
    RunRequests(state, TheFixture().scoreEcho->port(),
                TheFixture().scoreRequests[state.thread_index() % kClients]);
}

// Wall-clock time is needed because the threads spend most of an exchange blocked in recv, which
// CPU time would leave out. The suffix after the last underscore matters too: PrintRatio finds
// partners by it.
BENCHMARK(BM_RankingRead_GameServer)->Threads(kClients)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RankingRead_BareEcho)->Threads(kClients)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ScoreWrite_GameServer)->Threads(kClients)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ScoreWrite_BareEcho)->Threads(kClients)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_RankingRead_WebSocket)->Threads(kClients)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ScoreWrite_WebSocket)->Threads(kClients)->UseRealTime()->MinTime(1.0);
// One client alone: the time per request is its latency.
BENCHMARK(BM_RankingRead_GameServer)->Name("Latency_RankingRead_GameServer")->Threads(1)->UseRealTime();
// The new names keep the _GameServer, _BareEcho and _WebSocket endings, so these runs get ratios
// as well.
BENCHMARK(BM_RankingRead_BareEcho)->Name("Latency_RankingRead_BareEcho")->Threads(1)->UseRealTime();
BENCHMARK(BM_RankingRead_WebSocket)->Name("Latency_RankingRead_WebSocket")->Threads(1)->UseRealTime();

// Prints the game server's figures as a ratio to the bare exchange measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows and failed runs are left out, so that a ratio is never based on them.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.benchmark_name();
            const double perItem = run.GetAdjustedRealTime();
            times_[name] = perItem;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nGame server against the bare exchange of the same bytes (time per request, lower is "
                    "better):\n");
        PrintRatio("_GameServer", "_BareEcho");
        std::printf("\nThe WebSocket against the game port, the same requests (handshake included):\n");
        PrintRatio("_WebSocket", "_GameServer");
    }
    // Swaps the suffix inside the name and looks the result up. What follows the suffix, such as
    // the thread count, stays, so a 50-thread run is compared only with another 50-thread run.
    // Pairs with a missing partner, for instance after filtering, are passed over.
    void PrintRatio(const std::string& suffix, const std::string& against) const {
        for (const auto& [name, time] : times_) {
            const size_t at = name.find(suffix);
            if (at == std::string::npos) continue;
            std::string other = name;
            other.replace(at, suffix.size(), against);
            auto it = times_.find(other);
            if (it == times_.end() || it->second <= 0) continue;
            std::printf("  %-52s %8.2fx  (%.1f us vs %.1f us)\n", name.c_str(), time / it->second,
                        time / 1000.0, it->second / 1000.0);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheFixture();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Ratios wait until every benchmark has finished, since the two halves of a pair are reported
    // separately.
    reporter.PrintRatios();
    // Runs the destructor, which stops and joins the server threads. TheFixture must not be called
    // after this, as it would return the deleted object.
    delete &TheFixture();
    benchmark::Shutdown();
    return 0;
}

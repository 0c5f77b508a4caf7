// The game server on loopback, each figure beside a floor measured in the same run: a bare server
// that moves the same bytes (accept frame, request frame, canned answer, close) without decoding or
// storage, and for the HTTP side's WebSocket (handshake included, as a browser makes it) the game port
// itself. Ranking reads are measured alone (the worker's cached answer) and with a score write before
// each read (the answer is built anew from the ranking SQL whenever a write came between); latencies
// are percentiles of every request's own time. Each pair runs in turn, five rounds by default
// (MG_BENCH_ROUNDS; MG_BENCH_SECONDS a run, 0.25 unless set); throughputs are the medians of the
// rounds, percentiles over all the rounds' requests. The store runs as the server's default does
// (commits durable against a crash of the process); MG_BENCH_FULL_SYNC=1 measures it with --full-sync.
// MG_BENCH_ONLY=TEXT runs only the pairs whose label starts with TEXT (to profile one of them).
#include "bench/BenchFigures.h"
#include "bench/EchoServer.h"
#include "bench/LoadRun.h"
#include "bench/LoopbackClient.h"
#include "protocol/FrameCodec.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "server/GameServer.h"
#include "server/WebSocketFrame.h"
#include "server/WebSocketGateway.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

using bench::ConnectLoopback;

// One request, sent at once like the WebSocket client below. Returns the bytes received after the
// accept frame, or -1.
long Exchange(int port, const Bytes& request, size_t acceptSize) {
    size_t got = 0;
    if (!bench::Exchange(port, request, nullptr, &got) || got < acceptSize) return -1;
    return long(got - acceptSize);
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

// The game server with a filled ranking, plus one account per benchmark client.
struct Fixture {
    std::string dir;
    std::unique_ptr<GameServer> server;
    std::thread thread;
    std::vector<std::string> accounts;
    Bytes acceptFrame, rankingRequest, rankingAnswer;
    std::vector<Bytes> scoreRequests;
    std::unique_ptr<bench::EchoServer> echo;
    std::unique_ptr<HttpFileServer> http;
    std::thread httpThread;

    Fixture() {
        char pattern[] = "/tmp/mg-bench-XXXXXX";
        dir = mkdtemp(pattern);
        ServerConfig config;
        config.listenPort = 0;
        config.databasePath = dir + "/bench.db";
        config.quiet = true;
        config.fullSync = getenv("MG_BENCH_FULL_SYNC") != nullptr;
        config.maxConnections = 1024;
        server = std::make_unique<GameServer>(config);
        std::string error;
        if (!server->Start(error)) {
            std::fprintf(stderr, "server_bench: %s\n", error.c_str());
            std::exit(1);
        }
        thread = std::thread([this] { server->Run(); });
        http = std::make_unique<HttpFileServer>("127.0.0.1", 0, dir);
        http->SetQuiet(true);
        if (!http->Start(error)) {
            std::fprintf(stderr, "server_bench: %s\n", error.c_str());
            std::exit(1);
        }
        ServeWebSocket(*http, *server, OriginPolicy::OwnAddress("127.0.0.1", http->Port()));
        httpThread = std::thread([this] { http->Run(); });

        CPacketSystemAcceptConnect accept;
        accept.Create();
        acceptFrame = Frame(accept);
        // 150 players with times and coins, so each ranking answer holds its full 100 entries.
        for (int i = 0; i < 150; ++i) {
            const std::string account = MakeAccount();
            CPacketScoreSendScore score;
            score.Create(account, 12001 + i * 37, 20000, 1 + i % 40);
            Exchange(server->Port(), Frame(score), acceptFrame.size());
            if (i < kClients) accounts.push_back(account);
        }
        CPacketScoreReqRanking ranking;
        ranking.Create(accounts[0]);
        rankingRequest = Frame(ranking);
        rankingAnswer = AnswerBytes(rankingRequest);
        for (int c = 0; c < kClients; ++c) {
            CPacketScoreSendScore score;
            score.Create(accounts[c], 13000 + c, 20000, 5);
            scoreRequests.push_back(Frame(score));
        }
        // One bare server for every request, as there is one game server: a score write's answer is
        // the orderly close alone.
        if (scoreRequests[0].size() == rankingRequest.size()) {
            std::fprintf(stderr, "server_bench: a score write and a ranking read frame are as long\n");
            std::exit(1);
        }
        echo = std::make_unique<bench::EchoServer>(
            acceptFrame, std::map<size_t, Bytes>{{rankingRequest.size(), rankingAnswer}});
        echo->Start();
    }
    ~Fixture() {
        echo.reset();
        http->RequestStop();
        httpThread.join();
        server->RequestStop();
        thread.join();
        server.reset();
        std::filesystem::remove_all(dir);
    }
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
        return Bytes(all.begin() + static_cast<std::ptrdiff_t>(acceptFrame.size()), all.end());
    }
};

// What one side of a pair does: request(client, i) answers the request's kind, or -1.
struct Side {
    std::string name;
    std::function<int(int, long)> request;
};

// A figure and its floor, run in turn for several rounds.
struct Pair {
    std::string name;
    int clients;
    std::vector<std::string> kinds; // what each kind of request is called
    Side measured, floor;
    std::vector<double> measuredRates, floorRates;
    std::vector<std::vector<double>> measuredTimes, floorTimes; // by kind, every round's requests
    long failures = 0;
};

void Add(std::vector<std::vector<double>>& into, const bench::LoadResult& r) {
    into.resize(r.latencies.size());
    for (size_t k = 0; k < r.latencies.size(); ++k)
        into[k].insert(into[k].end(), r.latencies[k].begin(), r.latencies[k].end());
}

std::string Label(const Pair& p) {
    return p.name + " " + std::to_string(p.clients) + (p.clients > 1 ? " clients" : " client");
}

void Report(const Pair& p) {
    const double rate = bench::Median(p.measuredRates), floor = bench::Median(p.floorRates);
    std::printf("  %s, %d client%s: %s %.0f req/s, %s %.0f req/s = %.2fx%s\n", p.name.c_str(), p.clients,
                p.clients > 1 ? "s" : "", p.measured.name.c_str(), rate, p.floor.name.c_str(), floor,
                floor > 0 ? rate / floor : 0,
                p.failures ? (" (" + std::to_string(p.failures) + " failed)").c_str() : "");
    benchfig::Record("server", Label(p), rate, "req/s", floor);
    for (size_t k = 0; k < p.kinds.size() && k < p.measuredTimes.size() && k < p.floorTimes.size(); ++k) {
        std::printf("    %-14s", p.kinds[k].c_str());
        for (const auto& [q, label] :
             std::vector<std::pair<double, const char*>>{{0.5, "p50"}, {0.95, "p95"}, {0.99, "p99"}}) {
            const double us = bench::Percentile(p.measuredTimes[k], q),
                         floorUs = bench::Percentile(p.floorTimes[k], q);
            std::printf("  %s %6.0f us (%.2fx)", label, us, floorUs > 0 ? us / floorUs : 0);
            benchfig::Record("server", Label(p) + " " + p.kinds[k] + " " + label, us, "us", floorUs);
        }
        std::printf("   floor p50 %.0f us\n", bench::Percentile(p.floorTimes[k], 0.5));
    }
}

} // namespace

int main() {
    const int rounds = std::max(5, getenv("MG_BENCH_ROUNDS") ? atoi(getenv("MG_BENCH_ROUNDS")) : 5);
    const double seconds = getenv("MG_BENCH_SECONDS") ? atof(getenv("MG_BENCH_SECONDS")) : 0.25;
    Fixture* fixture = new Fixture();
    Fixture& f = *fixture;
    const size_t acceptSize = f.acceptFrame.size();
    const int game = f.server->Port(), http = f.http->Port();
    const int rankingEcho = f.echo->port(), scoreEcho = rankingEcho;
    auto tcp = [acceptSize](int port, const Bytes& request, int kind) {
        return Exchange(port, request, acceptSize) < 0 ? -1 : kind;
    };
    auto ws = [http](const Bytes& request, int kind) {
        return WebSocketExchange(http, request) < 0 ? -1 : kind;
    };
    auto score = [&f](int c) -> const Bytes& { return f.scoreRequests[size_t(c % kClients)]; };
    const Side gameRead{"game server", [&](int, long) { return tcp(game, f.rankingRequest, 0); }};
    const Side echoRead{"bare echo", [&](int, long) { return tcp(rankingEcho, f.rankingRequest, 0); }};
    const Side gameWrite{"game server", [&](int c, long) { return tcp(game, score(c), 0); }};
    const Side echoWrite{"bare echo", [&](int c, long) { return tcp(scoreEcho, score(c), 0); }};
    // A score write, then a ranking read, by every client in turn.
    const Side gameMixed{"game server", [&](int c, long i) {
                             return i % 2 ? tcp(game, f.rankingRequest, 0) : tcp(game, score(c), 1);
                         }};
    const Side echoMixed{"bare echo", [&](int c, long i) {
                             return i % 2 ? tcp(rankingEcho, f.rankingRequest, 0)
                                          : tcp(scoreEcho, score(c), 1);
                         }};
    const Side wsRead{"WebSocket", [&](int, long) { return ws(f.rankingRequest, 0); }};
    const Side wsWrite{"WebSocket", [&](int c, long) { return ws(score(c), 0); }};
    const Side gameReadForWs{"game port", gameRead.request}, gameWriteForWs{"game port", gameWrite.request};
    std::vector<Pair> pairs = {
        {"ranking read alone", kClients, {"read"}, gameRead, echoRead, {}, {}, {}, {}},
        {"score write", kClients, {"write"}, gameWrite, echoWrite, {}, {}, {}, {}},
        {"ranking read with writes", kClients, {"read", "write"}, gameMixed, echoMixed, {}, {}, {}, {}},
        {"WebSocket ranking read", kClients, {"read"}, wsRead, gameReadForWs, {}, {}, {}, {}},
        {"WebSocket score write", kClients, {"write"}, wsWrite, gameWriteForWs, {}, {}, {}, {}},
        {"ranking read alone", 1, {"read"}, gameRead, echoRead, {}, {}, {}, {}},
        {"ranking read with writes", 1, {"read", "write"}, gameMixed, echoMixed, {}, {}, {}, {}},
        {"WebSocket ranking read", 1, {"read"}, wsRead, gameReadForWs, {}, {}, {}, {}},
    };
    if (const char* only = getenv("MG_BENCH_ONLY"))
        std::erase_if(pairs, [only](const Pair& p) { return Label(p).rfind(only, 0) != 0; });
    for (int round = 0; round < rounds; ++round) {
        for (Pair& p : pairs) {
            const int kinds = int(p.kinds.size());
            // Which side goes first alternates, so neither always meets a warmer machine.
            for (int side = 0; side < 2; ++side) {
                const bool measured = (side == 0) == (round % 2 == 0);
                const bench::LoadResult r = bench::RunLoad(p.clients, seconds, kinds,
                                                           measured ? p.measured.request : p.floor.request);
                (measured ? p.measuredRates : p.floorRates).push_back(r.perSecond);
                Add(measured ? p.measuredTimes : p.floorTimes, r);
                p.failures += r.failures;
            }
        }
    }
    std::printf(
        "Game server on loopback (SQLite%s), each figure against its floor in the same run: the median\n"
        "of %d interleaved rounds of %.2f s; latencies: percentiles of every request (x the floor's)\n",
        getenv("MG_BENCH_FULL_SYNC") ? ", --full-sync" : "", rounds, seconds);
    for (const Pair& p : pairs) Report(p);
    delete fixture;
    return 0;
}

// The game protocol over the HTTP side's WebSocket, against the real server: what a client may send
// and what closes it, with the status code; answers equal to the game port's; limits; load.
#include "protocol/PacketAvatar.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "websocket_test_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

using testserver::Bytes;
using websocket::Opcode;
using wstest::RunningWebServer;
using wstest::WsClient;

// The probe used throughout: it gets an answer even on a server where no account has been made.
CPacketScoreReqRanking Ranking() {
    CPacketScoreReqRanking ranking;
    ranking.Create("");
    return ranking;
}

// The request in the same framing as on the game port, ready to be the payload of a WebSocket
// message.
Bytes RankingFrame() {
    return WsClient::Frame(Ranking());
}

// Tells only that the body parses as a ranking answer, not what the ranking holds.
bool IsRanking(const Bytes& body) {
    CPacketScoreResRanking res;
    return res.SetPacket(body.data(), body.size());
}

// The idle cases have to sit out the idle limit, so one second keeps them short.
ServerConfig QuickLimits() {
    ServerConfig config;
    config.idleTimeoutSeconds = 1;
    config.requestDeadlineSeconds = 2;
    return config;
}

// Each case talks to the server after the handshake and the accept message; then a fresh client's
// ranking request must still be served.
TEST(WebSocketServerTest, WhatAClientSendsAndHowItEnds) {
    // All cases share this server, so lasting harm done by one shows in the ranking request that
    // follows it.
    RunningWebServer server(QuickLimits());
    ASSERT_TRUE(server.started());
    const Bytes request = RankingFrame();
    // The cut falls inside the game frame. Sent as two fragments of one message the parts join
    // again and are answered; head sent alone as a finished message leaves the frame incomplete
    // and ends in 1007.
    const Bytes head(request.begin(), request.begin() + 10), tail(request.begin() + 10, request.end());
    Bytes shortHeader = request;
    // Bytes 4 to 7 hold the body length, low byte first, so these writes announce 4. The WebSocket
    // message itself is valid; the game frame inside it is what leads to 1008.
    shortHeader[4] = 4; // a body below the packet header's 8 bytes
    shortHeader[5] = shortHeader[6] = shortHeader[7] = 0;
    Bytes unmasked;
    // The payload is the valid request, so the missing mask is the only reason for the 1002.
    websocket::AppendFrame(websocket::OpBinary, request.data(), request.size(), unmasked);
    // The cap is one game frame with the largest body. If it were 100, oversize would be 101 and
    // half 51: one half passes, both together make 102 and do not.
    const Bytes oversize(FrameLimits::kHeaderSize + FrameLimits::kMaxBodySize + 1, 0);
    const Bytes half(oversize.size() / 2 + 1, 0);
    struct Case {
        const char* name;
        std::function<void(WsClient&)> act;
        bool answered; // a ranking answer comes before the close
        // A positive code is awaited after act. The exceptions are 4321, which the close case has
        // already compared, and -2, which marks a case whose act reads the close frame itself.
        int closeCode;
    };
    const Case cases[] = {
        {"one message", [&](WsClient& c) { c.Send(websocket::OpBinary, request); }, true, 1000},
        {"fragmented",
         [&](WsClient& c) {
             c.Send(websocket::OpBinary, head, false);
             // A control frame may stand between fragments and must not end or spoil the message
             // being collected.
             c.Send(websocket::OpPing, {'p'});
             c.Send(websocket::OpContinuation, tail);
         },
         true, 1000},
        {"ping answered first",
         [&](WsClient& c) {
             c.Send(websocket::OpPing, {'h', 'i'});
             Opcode kind;
             Bytes payload;
             // A failed ASSERT leaves only this lambda, so the loop below still goes on with the
             // case.
             ASSERT_TRUE(c.Next(kind, payload));
             EXPECT_EQ(kind, websocket::OpPong);
             EXPECT_EQ(payload, (Bytes{'h', 'i'}));
             c.Send(websocket::OpBinary, request);
         },
         true, 1000},
        {"close echoed", [&](WsClient& c) { EXPECT_EQ(c.Close(4321), 4321); }, false, 4321},
        {"unmasked", [&](WsClient& c) { c.SendRaw(unmasked); }, false, 1002},
        {"text",
         [&](WsClient& c) {
             c.Send(websocket::OpText, {'h', 'i'});
         },
         false, 1003},
        {"oversize", [&](WsClient& c) { c.Send(websocket::OpBinary, oversize); }, false, 1009},
        {"fragments past the cap",
         [&](WsClient& c) {
             c.Send(websocket::OpBinary, half, false);
             c.Send(websocket::OpContinuation, half);
         },
         false, 1009},
        {"bad close", [&](WsClient& c) { c.Send(websocket::OpClose, {3}); }, false, 1002},
        {"message ends inside a frame", [&](WsClient& c) { c.Send(websocket::OpBinary, head); }, false, 1007},
        {"bad frame header", [&](WsClient& c) { c.Send(websocket::OpBinary, shortHeader); }, false, 1008},
        {"idle", [](WsClient&) {}, false, 1001},
        {"pings alone are idle",
         [](WsClient& c) {
             // Pinging on and on: the idle time-out still ends the connection.
             Opcode kind = websocket::OpPong;
             Bytes payload;
             const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             // Runs as long as pongs come back and ends with the first frame of another kind. The
             // 20 seconds only bound the test if the server never closes; the check after the loop
             // then fails, because kind is still a pong.
             while (kind == websocket::OpPong && std::chrono::steady_clock::now() < giveUp) {
                 c.Send(websocket::OpPing, {'k'});
                 if (!c.Next(kind, payload)) break;
                 // Far below the idle limit of one second, so several pings arrive before it runs
                 // out and would keep the connection open if they counted as activity.
                 std::this_thread::sleep_for(std::chrono::milliseconds(100));
             }
             EXPECT_EQ(kind, websocket::OpClose);
             // A close payload begins with its code, high byte first: 1001 is 3 times 256 plus
             // 233, so the bytes are 3 and 233.
             EXPECT_EQ(payload, (Bytes{1001 >> 8, 1001 & 0xff}));
         },
         false, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WsClient client(server.httpPort());
        ASSERT_EQ(client.Handshake(), 101);
        Bytes accept;
        // The accept message comes first on each connection. It is taken off here so that no case
        // mistakes it for its answer.
        ASSERT_TRUE(client.ReadBody(accept));
        c.act(client);
        if (c.answered) {
            Bytes answer;
            ASSERT_TRUE(client.ReadBody(answer));
            EXPECT_TRUE(IsRanking(answer));
        }
        if (c.closeCode > 0 && c.closeCode != 4321) {
            EXPECT_EQ(client.WaitClose(), c.closeCode);
        }
        auto answer = WsClient(server.httpPort()).Exchange(Ranking());
        ASSERT_TRUE(answer);
        EXPECT_TRUE(IsRanking(*answer));
    }
}

TEST(WebSocketServerTest, HandshakesRefusedWithTheirStatusAndTheRequestBehindAGoodOne) {
    RunningWebServer server(QuickLimits(), {"https://game.example"});
    ASSERT_TRUE(server.started());
    const int port = server.httpPort();
    // The refused variants are made by editing this good request, so each differs from it in one
    // header only.
    const std::string good = wstest::UpgradeRequest(port);
    std::string v8 = good, noKey = good, noUpgrade = good;
    // 11 is the length of "Version: 13".
    v8.replace(v8.find("Version: 13"), 11, "Version: 8");
    // Cuts from the key header up to the version header, which relies on the one standing directly
    // before the other.
    noKey.erase(noKey.find("Sec-WebSocket-Key"),
                noKey.find("Sec-WebSocket-Version") - noKey.find("Sec-WebSocket-Key"));
    // 18 characters of header and the two of its line ending.
    noUpgrade.erase(noUpgrade.find("Upgrade: websocket"), 20);
    const struct {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"own origin",
         wstest::UpgradeRequest(port, "Origin: http://127.0.0.1:" + std::to_string(port) + "\r\n"), 101},
        {"listed origin", wstest::UpgradeRequest(port, "Origin: https://game.example\r\n"), 101},
        {"other origin", wstest::UpgradeRequest(port, "Origin: http://evil.example\r\n"), 403},
        {"old version", v8, 426},
        {"no key", noKey, 400},
        {"no upgrade", noUpgrade, 426},
    };
    for (const auto& c : cases) {
        testserver::RawClient raw(port);
        ASSERT_TRUE(raw.WriteRaw(Bytes(c.request.begin(), c.request.end())));
        char line[16] = {};
        // "HTTP/1.1 101" is 12 characters. MSG_WAITALL gathers them even if they arrive in pieces,
        // and the zeroed array of 16 keeps the text terminated.
        ASSERT_GT(recv(raw.fd(), line, 12, MSG_WAITALL), 0) << c.name;
        EXPECT_EQ(std::string(line), "HTTP/1.1 " + std::to_string(c.status)) << c.name;
    }

    // The request in the same write as the handshake is read after it.
    Bytes message;
    const Bytes request = RankingFrame();
    const uint8_t mask[4] = {1, 2, 3, 4};
    websocket::AppendClientFrame(websocket::OpBinary, request.data(), request.size(), mask, message);
    WsClient eager(port);
    // The frame goes along with the handshake, so the server may read both at once and has to keep
    // the bytes behind the head for the WebSocket reader.
    ASSERT_EQ(eager.Handshake({}, message), 101);
    EXPECT_NE(eager.head().find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"), std::string::npos);
    Bytes accept, answer;
    // Even with the request already there, the accept message comes before its answer.
    ASSERT_TRUE(eager.ReadBody(accept));
    ASSERT_TRUE(eager.ReadBody(answer));
    EXPECT_TRUE(IsRanking(answer));
    EXPECT_EQ(eager.WaitClose(), 1000);
}

TEST(WebSocketServerTest, BothSidesAnswerTheSameRequestWithTheSameBody) {
    RunningWebServer server;
    ASSERT_TRUE(server.started());
    CPacketSystemReqMakeAccount make;
    make.Create(1);
    auto made = WsClient(server.httpPort()).Exchange(make);
    CPacketSystemResMakeAccount account;
    ASSERT_TRUE(made && account.SetPacket(made->data(), made->size()));
    CPacketAvatarSetAvatarInfo avatar;
    avatar.Create(account.GetAccountID(), "Wendel", 3);
    // This request has no answer, so the normal close with 1000 is the only sign that it was
    // taken.
    EXPECT_EQ(WsClient(server.httpPort()).SendOnly(avatar), 1000);
    CPacketScoreSendScore score;
    score.Create(account.GetAccountID(), 20000, 20000, 7);
    EXPECT_EQ(WsClient(server.httpPort()).SendOnly(score), 1000); // no answer, by protocol
    CPacketScoreReqRanking ranking;
    ranking.Create(account.GetAccountID());
    // Both sides are asked for the same account with nothing stored in between, so the bodies can
    // be compared byte for byte.
    auto overTcp = testserver::Exchange(server.gamePort(), ranking);
    auto overWs = WsClient(server.httpPort()).Exchange(ranking);
    ASSERT_TRUE(overTcp && overWs);
    EXPECT_EQ(*overTcp, *overWs);
    CPacketScoreResRanking res;
    ASSERT_TRUE(res.SetPacket(overWs->data(), overWs->size()));
    ASSERT_EQ(res.GetScoreResRankingInfo().size(), 1u); // what was sent over the WebSocket is stored
    EXPECT_EQ(res.GetScoreResRankingInfo()[0].nickname, "Wendel");
    EXPECT_EQ(res.GetScoreResRankingInfo()[0].score, 20000);
}

TEST(WebSocketServerTest, OneAddressHoldsItsShareOfTheGamePort) {
    ServerConfig config;
    config.maxConnectionsPerAddress = 2;
    RunningWebServer server(config);
    ASSERT_TRUE(server.started());
    // Holding the clients here keeps their connections open; one destroyed inside the loop would
    // no longer count towards the share.
    std::vector<std::unique_ptr<WsClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<WsClient>(server.httpPort(), 3000, "127.0.0.3"));
        ASSERT_EQ(clients.back()->Handshake(), 101);
        Bytes accept;
        ASSERT_TRUE(clients.back()->ReadBody(accept));
    }
    EXPECT_EQ(clients[0]->WaitClose(), 1001); // the oldest made room
    auto answer = WsClient(server.httpPort(), 3000, "127.0.0.4").Exchange(Ranking());
    EXPECT_TRUE(answer && IsRanking(*answer));
}

// Through a trusted proxy (127.0.0.1) each WebSocket counts for the client X-Forwarded-For names; from
// anyone else the header changes nothing. Three connections against a share of two: the first is
// dropped only when all three count for one client.
TEST(WebSocketServerTest, TheShareGoesByTheClientATrustedProxyNames) {
    const struct {
        const char* what;
        const char* source;
        const char* forwarded[3];
        bool firstDropped;
    } cases[] = {
        {"trusted, three clients", "127.0.0.1", {"198.51.100.1", "198.51.100.2", "198.51.100.3"}, false},
        {"trusted, one client", "127.0.0.1", {"198.51.100.9", "198.51.100.9", "198.51.100.9"}, true},
        {"trusted, one client behind forged entries",
         "127.0.0.1",
         {"203.0.113.1, 198.51.100.9", "203.0.113.2, 198.51.100.9", "203.0.113.3,198.51.100.9"},
         true},
        {"untrusted, forged clients", "127.0.0.2", {"198.51.100.1", "198.51.100.2", "198.51.100.3"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServerConfig config;
        config.maxConnectionsPerAddress = 2;
        config.trustedProxies = {"127.0.0.1/32"};
        // A new server for each row, so connections of an earlier row cannot take up a share.
        RunningWebServer server(config);
        ASSERT_TRUE(server.started());
        std::vector<std::unique_ptr<WsClient>> clients;
        for (const char* forwarded : c.forwarded) {
            // WaitClose gives -1 when no close arrives in time, and waiting that out is the
            // expected result in several rows, hence the short 500 ms. The waits must stay below
            // the server's idle limit, or an idle close would be taken for a drop.
            clients.push_back(std::make_unique<WsClient>(server.httpPort(), 500, c.source));
            ASSERT_EQ(clients.back()->Handshake(std::string("X-Forwarded-For: ") + forwarded + "\r\n"), 101);
            Bytes accept;
            ASSERT_TRUE(clients.back()->ReadBody(accept));
        }
        // A room made is closed before the newcomer's accept packet goes out.
        EXPECT_EQ(clients[0]->WaitClose(), c.firstDropped ? 1001 : -1);
        // Dropping one of three already brings the client back to its share of two, so the second
        // connection stays open in every row.
        EXPECT_EQ(clients[1]->WaitClose(), -1);
    }
}

// 1,000 requests from 50 concurrent WebSocket clients; every one answered.
TEST(WebSocketServerTest, ThousandRequestsFromFiftyClients) {
    RunningWebServer server;
    ASSERT_TRUE(server.started());
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 50; ++c) {
        // c is captured by value because the loop goes on changing it while the threads run.
        clients.emplace_back([&, c] {
            for (int i = 0; i < 20; ++i) {
                // Alternates the two requests, and neighbouring threads start with different ones,
                // so ranking reads and account creation overlap: 500 of each.
                if ((c + i) % 2 == 0) {
                    auto answer = WsClient(server.httpPort()).Exchange(Ranking());
                    if (answer && IsRanking(*answer)) ++answered;
                } else {
                    CPacketSystemReqMakeAccount req;
                    req.Create(1);
                    auto answer = WsClient(server.httpPort()).Exchange(req);
                    CPacketSystemResMakeAccount res;
                    if (answer && res.SetPacket(answer->data(), answer->size())) ++answered;
                }
            }
        });
    }
    // All threads must be done before the counts are read, and before the server they refer to
    // goes away.
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered.load(), 1000);
    // Each request has its own connection and must be counted exactly once, so the server's count
    // has to equal the clients'.
    EXPECT_EQ(server.server().ServedCount(), 1000u);
}

// The server program joins the two sides itself, and its log never holds the secret account ID.
TEST(WebSocketServerTest, ServerProgramServesTheWebSocketAndLogsNoSecret) {
    if (access(testserver::ServerProgram().c_str(), X_OK) != 0)
        GTEST_SKIP() << "marrowgate-server is not built";
    const std::string dir = testserver::MakeTempDir();
    std::string accountID;
    {
        // The inner block ends the process before its database directory is removed.
        testserver::ServerProcess server(
            {"--db", dir + "/game.db", "--http-listen", "127.0.0.1:0", "--content-dir", dir});
        ASSERT_GT(server.httpPort(), 0) << server.output();
        CPacketSystemReqMakeAccount make;
        make.Create(1);
        auto made = WsClient(server.httpPort()).Exchange(make);
        CPacketSystemResMakeAccount account;
        ASSERT_TRUE(made && account.SetPacket(made->data(), made->size()));
        accountID = account.GetAccountID();
        CPacketAvatarSetAvatarInfo avatar;
        avatar.Create(accountID, "Quill", 2);
        EXPECT_EQ(WsClient(server.httpPort()).SendOnly(avatar), 1000);
        WsClient other(server.httpPort());
        EXPECT_EQ(other.Handshake("Origin: http://elsewhere.example\r\n"), 403);
        // Stopping also reads the rest of the log into output(), so it has to come before the
        // searches below.
        server.StopWith(SIGTERM);
        // Shows that the request did reach the log; with an empty log, the check that the ID is
        // absent would prove nothing.
        EXPECT_NE(server.output().find("make-account"), std::string::npos) << server.output();
        EXPECT_EQ(server.output().find(accountID), std::string::npos) << server.output();
    }
    std::filesystem::remove_all(dir);
}

} // namespace

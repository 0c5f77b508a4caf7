// The game port behind a TCP proxy: a trusted proxy names each client in a PROXY header before the
// accept packet; the per-address share then holds per client, not per proxy. Anyone else's PROXY
// header is refused.
#include "protocol/PacketSystem.h"
#include "test_server_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testserver::Bytes;
using testserver::RawClient;
using testserver::RunningServer;

Bytes V1(const std::string& client) {
    const std::string line = "PROXY TCP4 " + client + " 127.0.0.1 40000 10005\r\n";
    return Bytes(line.begin(), line.end());
}

Bytes V2Local() {
    return {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A, 0x20, 0x00, 0x00, 0x00};
}

// The proxies are 127.0.0.1 and the ::1 of no test; 127.0.0.2 and up are plain clients.
ServerConfig ProxiedConfig(int perAddress = 64) {
    ServerConfig config;
    config.trustedProxies = {"127.0.0.1/32", "::1/128"};
    config.maxConnections = 128;
    config.maxConnectionsPerAddress = perAddress;
    config.requestDeadlineSeconds = 1;
    config.idleTimeoutSeconds = 5;
    return config;
}

bool MakesAccount(RawClient& client, bool acceptRead = false) {
    Bytes accept, reply;
    if (!acceptRead && !client.ReadBody(accept)) return false;
    CPacketSystemReqMakeAccount req;
    req.Create(1);
    if (!client.SendBody(req.GetData(), req.GetDataSize()) || !client.ReadBody(reply)) return false;
    CPacketSystemResMakeAccount res;
    return res.SetPacket(reply.data(), reply.size());
}

TEST(ProxiedGamePort, TheHeaderComesFirstAndNamesTheClient) {
    RunningServer server(ProxiedConfig());
    ASSERT_TRUE(server.started()) << server.error();
    {
        // Header and request in one write, as a proxy sends what the client sent early.
        RawClient proxy(server.port(), 3000, "127.0.0.1");
        ASSERT_TRUE(proxy.WriteRaw(V1("198.51.100.4")));
        EXPECT_TRUE(MakesAccount(proxy)) << "v1 header";
    }
    {
        RawClient health(server.port(), 3000, "127.0.0.1");
        ASSERT_TRUE(health.WriteRaw(V2Local()));
        EXPECT_TRUE(MakesAccount(health)) << "LOCAL: the proxy's own connection";
    }
    {
        // Nothing is said to a trusted peer before its header: no accept packet, then closed.
        RawClient silent(server.port(), 4000, "127.0.0.1");
        Bytes accept;
        EXPECT_FALSE(silent.ReadBody(accept));
        EXPECT_TRUE(silent.closed()) << "closed at the request deadline";
    }
    {
        RawClient broken(server.port(), 3000, "127.0.0.1");
        ASSERT_TRUE(broken.WriteRaw({'G', 'E', 'T', ' ', '/', '\r', '\n'}));
        EXPECT_TRUE(broken.WaitClosed()) << "not a header";
    }
}

TEST(ProxiedGamePort, AHeaderFromAnUntrustedPeerIsRefused) {
    RunningServer server(ProxiedConfig());
    ASSERT_TRUE(server.started()) << server.error();
    for (const Bytes& header : {V1("203.0.113.1"), V2Local()}) {
        RawClient forger(server.port(), 3000, "127.0.0.2");
        Bytes accept;
        ASSERT_TRUE(forger.ReadBody(accept)) << "a plain client is greeted at once";
        ASSERT_TRUE(forger.WriteRaw(header));
        EXPECT_TRUE(forger.WaitClosed());
    }
    RawClient plain(server.port(), 3000, "127.0.0.2");
    EXPECT_TRUE(MakesAccount(plain)) << "plain clients are served as ever";
}

// Through one proxy address: one client past its share loses its oldest connection, others keep all.
TEST(ProxiedGamePort, TheShareHoldsPerNamedClient) {
    constexpr int kShare = 4;
    RunningServer server(ProxiedConfig(kShare));
    ASSERT_TRUE(server.started()) << server.error();
    const auto open = [&](const std::string& client) {
        auto connection = std::make_unique<RawClient>(server.port(), 3000, "127.0.0.1");
        Bytes accept;
        EXPECT_TRUE(connection->WriteRaw(V1(client)));
        EXPECT_TRUE(connection->ReadBody(accept)) << client;
        return connection;
    };
    std::vector<std::unique_ptr<RawClient>> many, one;
    for (int i = 0; i < 3 * kShare; ++i) many.push_back(open("198.51.100." + std::to_string(10 + i)));
    for (int i = 0; i < kShare; ++i) one.push_back(open("203.0.113.7"));
    for (const auto& c : many) EXPECT_FALSE(c->ClosedNow()) << "distinct clients are not each other's share";
    for (const auto& c : one) EXPECT_FALSE(c->ClosedNow());

    auto newcomer = open("203.0.113.7");
    EXPECT_TRUE(one.front()->WaitClosed()) << "that client's oldest made room";
    for (size_t i = 1; i < one.size(); ++i) EXPECT_FALSE(one[i]->ClosedNow());
    for (const auto& c : many) EXPECT_FALSE(c->ClosedNow());
    EXPECT_TRUE(MakesAccount(*newcomer, true));
}

} // namespace

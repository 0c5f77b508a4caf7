/*
 * Checks which address blocks parse, which addresses a set of blocks covers, and which client
 * address results from a peer and its forwarding header. Each check walks a table and prints the
 * failing row's text or label, so one wrong row does not hide the rest. No socket or server is
 * needed: a TrustedProxies is built from block texts and then only queried. The client lookup
 * rests on the matching, since an entry is passed over only when some block contains it.
 */
#include "server/TrustedProxies.h"

#include <gtest/gtest.h>

namespace {

TEST(TrustedProxies, BlocksParseAndMatch) {
    const struct {
        const char* text;
        bool parses;
    } blocks[] = {
        {"10.0.0.0/8", true},
        {"192.168.1.7", true},
        {"::1/128", true},
        {"fd00::/8", true},
        {"0.0.0.0/0", true},
        {"::/0", true},
        {"10.0.0.0/33", false},
        {"::/129", false},
        {"10.0.0.0/", false},
        {"10.0.0/8", false},
        {"host.example", false},
        {"10.0.0.0/8x", false},
        {"", false},
        {"/8", false},
        {"::ffff:10.0.0.0/104", false},
    };
    for (const auto& b : blocks) {
        AddressBlock block;
        EXPECT_EQ(ParseAddressBlock(b.text, block), b.parses) << b.text;
    }

    const TrustedProxies proxies({"10.0.0.0/8", "192.168.1.7", "fd00::/8", "::1"});
    const struct {
        const char* address;
        bool trusted;
    } addresses[] = {
        {"10.200.3.4", true},      {"11.0.0.1", false}, {"192.168.1.7", true}, {"192.168.1.8", false},
        {"fd12:3456::1", true},    {"fe80::1", false},  {"::1", true},         {"::2", false},
        {"::ffff:10.1.2.3", true}, // an IPv4 client of a dual-stack socket is its IPv4 address
        {"not an address", false}, {"", false},
    };
    for (const auto& a : addresses) EXPECT_EQ(proxies.Contains(a.address), a.trusted) << a.address;
    // Bits past the prefix do not matter; a /0 trusts its whole family only.
    EXPECT_TRUE(TrustedProxies({"10.1.2.3/8"}).Contains("10.9.9.9"));
    // A /12 fixes the first octet and the high four bits of the second. 15 is 00001111 and leaves
    // those bits zero; 16 is 00010000 and does not.
    EXPECT_TRUE(TrustedProxies({"10.0.0.0/12"}).Contains("10.15.255.255"));
    EXPECT_FALSE(TrustedProxies({"10.0.0.0/12"}).Contains("10.16.0.0"));
    EXPECT_TRUE(TrustedProxies({"0.0.0.0/0"}).Contains("8.8.8.8"));
    EXPECT_FALSE(TrustedProxies({"0.0.0.0/0"}).Contains("2001:db8::1"));
}

// The client is the right-most entry that is not a trusted proxy: whatever a client writes into the
// header itself stands to the left of what the proxies add, so it is never reached.
TEST(TrustedProxies, ForwardedForNamesTheRightMostUntrustedEntry) {
    const TrustedProxies proxies({"127.0.0.1", "10.0.0.0/8", "fd00::/8"});
    const struct {
        const char* what;
        const char* peer;
        const char* header;
        const char* client;
    } cases[] = {
        {"one proxy", "127.0.0.1", "203.0.113.9", "203.0.113.9"},
        {"a forged entry left of the real one", "127.0.0.1", "1.2.3.4, 203.0.113.9", "203.0.113.9"},
        {"two trusted hops", "127.0.0.1", "198.51.100.7, 10.1.1.1", "198.51.100.7"},
        {"untrusted peer: the header is ignored", "198.51.100.1", "203.0.113.9", "198.51.100.1"},
        {"no header", "127.0.0.1", "", "127.0.0.1"},
        {"every entry trusted: the left-most", "127.0.0.1", "10.0.0.5, 10.0.0.6", "10.0.0.5"},
        {"garbage stops at the hop that added it", "127.0.0.1", "203.0.113.9, garbage, 10.0.0.6", "10.0.0.6"},
        {"garbage right-most: the proxy itself", "127.0.0.1", "203.0.113.9, unknown", "127.0.0.1"},
        {"spaces, tabs and empty entries", "127.0.0.1", " 1.1.1.1 ,\t203.0.113.9\t,, ", "203.0.113.9"},
        {"IPv4 with a port", "127.0.0.1", "203.0.113.9:5555", "203.0.113.9"},
        {"IPv6, bare and bracketed with a port", "127.0.0.1", "2001:db8::1, [2001:db8::2]:443",
         "2001:db8::2"},
        {"IPv6 in its canonical form", "127.0.0.1", "2001:0db8:0000::0001", "2001:db8::1"},
        {"IPv4-mapped IPv6 as IPv4", "127.0.0.1", "::ffff:203.0.113.9", "203.0.113.9"},
        {"an IPv6 proxy", "fd00::1", "203.0.113.9", "203.0.113.9"},
        {"a bracket left open", "127.0.0.1", "203.0.113.9, [2001:db8::2", "127.0.0.1"},
    };
    for (const auto& c : cases) EXPECT_EQ(proxies.ClientAddress(c.peer, c.header), c.client) << c.what;
    // With no blocks even a loopback peer is untrusted, so the header has no effect and the peer
    // itself is the client.
    EXPECT_EQ(TrustedProxies().ClientAddress("127.0.0.1", "203.0.113.9"), "127.0.0.1") << "nobody trusted";
}

} // namespace

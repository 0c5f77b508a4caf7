/*
 * Checks how PROXY protocol headers, the version 1 text line and the version 2 binary form, are
 * read from bytes built in memory, with no sockets involved. Small builders put the headers
 * together, and tables pair each one with the result Parse must give. A good header yields Proxied
 * with the client's address, or Local without one, along with the length it takes up; a cut one
 * yields NeedMore and a malformed one Invalid. A last test covers LooksLikeHeader, which judges
 * from the first few bytes alone.
 */
#include "server/ProxyHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using proxyheader::Parse;
using proxyheader::Status;
using Bytes = std::vector<uint8_t>;

// These 12 bytes and the 4 that V2 adds after them make up the fixed 16 bytes of a version 2
// header.
const Bytes kSignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};

// A version 2 header: version and command, family and transport, then the address block.
Bytes V2(uint8_t versionCommand, uint8_t familyTransport, const Bytes& addresses) {
    Bytes out = kSignature;
    out.push_back(versionCommand);
    out.push_back(familyTransport);
    // The length is 16 bits, high byte first, and counts only what follows the fixed 16 bytes. For
    // kV4 it is 12, written as 0x00 0x0C, and the whole header is 28 bytes.
    out.push_back(static_cast<uint8_t>(addresses.size() >> 8));
    out.push_back(static_cast<uint8_t>(addresses.size()));
    out.insert(out.end(), addresses.begin(), addresses.end());
    return out;
}

// Source address, destination address, source port, destination port: 4 + 4 + 2 + 2 = 12 bytes,
// with the ports high byte first.
const Bytes kV4 = {203, 0, 113, 9, 127, 0, 0, 1, 0x1F, 0x90, 0x27, 0x15};
// 2001:db8::42 to ::1, ports 8080 and 10005.
Bytes V6Addresses() {
    // The source takes bytes 0 to 15, the destination 16 to 31 and the ports 32 to 35. Bytes 15
    // and 31 are thus the last of each address, and the zeros left between are what "::" shortens.
    Bytes a(36, 0);
    const uint8_t source[] = {0x20, 0x01, 0x0d, 0xb8};
    std::copy(source, source + 4, a.begin());
    a[15] = 0x42;
    a[31] = 1;
    const uint8_t ports[] = {0x1F, 0x90, 0x27, 0x15};
    std::copy(ports, ports + 4, a.begin() + 32);
    return a;
}

Bytes Text(const std::string& line) {
    return Bytes(line.begin(), line.end());
}

Bytes Plus(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The expected length is where the client's own bytes begin, so a TLV counts (16 + 12 + 4 = 32)
// but the three bytes after a header do not (still 28). A LOCAL header yields no source even if it
// carries addresses, yet their 12 bytes still count.
TEST(ProxyHeader, ParsesBothVersions) {
    Bytes withTlv = V2(0x21, 0x11, Plus(kV4, {0x04, 0x00, 0x01, 0x7A})); // a TLV after the addresses
    const struct {
        const char* what;
        Bytes bytes;
        Status status;
        size_t length;
        const char* source;
    } cases[] = {
        {"v2 TCP over IPv4", V2(0x21, 0x11, kV4), Status::Proxied, 28, "203.0.113.9"},
        {"v2 TCP over IPv6", V2(0x21, 0x21, V6Addresses()), Status::Proxied, 52, "2001:db8::42"},
        {"v2 with a TLV", withTlv, Status::Proxied, 32, "203.0.113.9"},
        {"v2 LOCAL (a health check)", V2(0x20, 0x00, {}), Status::Local, 16, ""},
        {"v2 LOCAL with addresses", V2(0x20, 0x11, kV4), Status::Local, 28, ""},
        {"v2 client bytes follow", Plus(V2(0x21, 0x11, kV4), {1, 2, 3}), Status::Proxied, 28, "203.0.113.9"},
        {"v1 TCP4", Text("PROXY TCP4 198.51.100.4 127.0.0.1 51234 10005\r\n"), Status::Proxied, 47,
         "198.51.100.4"},
        {"v1 TCP6", Text("PROXY TCP6 2001:db8::7 ::1 51234 10005\r\n"), Status::Proxied, 40, "2001:db8::7"},
        {"v1 UNKNOWN", Text("PROXY UNKNOWN\r\n"), Status::Local, 15, ""},
        {"v1 then client bytes", Text("PROXY TCP4 1.2.3.4 5.6.7.8 1 2\r\nxyz"), Status::Proxied, 32,
         "1.2.3.4"},
    };
    for (const auto& c : cases) {
        const proxyheader::Result r = Parse(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.length, c.length) << c.what;
        EXPECT_EQ(r.source, c.source) << c.what;
    }
}

// NeedMore means that further bytes may complete the header, while Invalid is final. TCP can split
// a header anywhere, so calling a short read Invalid would turn away a good proxy.
TEST(ProxyHeader, TruncatedWaitsAndBrokenIsRefused) {
    // Every proper prefix of a good header asks for more.
    for (const Bytes& whole : {V2(0x21, 0x11, kV4), V2(0x21, 0x21, V6Addresses()),
                               Text("PROXY TCP4 198.51.100.4 127.0.0.1 51234 10005\r\n")})
        for (size_t n = 0; n < whole.size(); ++n)
            EXPECT_EQ(Parse(whole.data(), n).status, Status::NeedMore) << n << " of " << whole.size();

    Bytes wrongSignature = V2(0x21, 0x11, kV4);
    wrongSignature[7] = 'q';
    // The block alone is kMaxLength bytes, so with the fixed part the header is 16 bytes over the
    // limit, whatever its value.
    Bytes longV2 = V2(0x21, 0x11, Bytes(proxyheader::kMaxLength, 0));
    // A short address block is Invalid, not NeedMore, because its length field is met and waiting
    // would not help. The unended line is 131 bytes long and must be refused too, or a peer could
    // keep the reader waiting. Port 65536 is one more than 16 bits can hold.
    const struct {
        const char* what;
        Bytes bytes;
    } broken[] = {
        {"wrong signature", wrongSignature},
        {"a game frame", Bytes(16, 0)},
        {"version 1 in the binary form", V2(0x11, 0x11, kV4)},
        {"unknown command", V2(0x22, 0x11, kV4)},
        {"unspecified family for a client", V2(0x21, 0x01, kV4)},
        {"unknown family", V2(0x21, 0x41, kV4)},
        {"Unix socket family", V2(0x21, 0x31, Bytes(216, 0))},
        {"datagram transport", V2(0x21, 0x12, kV4)},
        {"IPv4 block too short", V2(0x21, 0x11, Bytes(kV4.begin(), kV4.begin() + 8))},
        {"IPv6 block too short", V2(0x21, 0x21, kV4)},
        {"longer than taken", longV2},
        {"v1 bad protocol", Text("PROXY UDP4 1.2.3.4 5.6.7.8 1 2\r\n")},
        {"v1 bad address", Text("PROXY TCP4 1.2.3 5.6.7.8 1 2\r\n")},
        {"v1 IPv6 under TCP4", Text("PROXY TCP4 ::1 ::1 1 2\r\n")},
        {"v1 bad port", Text("PROXY TCP4 1.2.3.4 5.6.7.8 1 65536\r\n")},
        {"v1 missing field", Text("PROXY TCP4 1.2.3.4 5.6.7.8 1\r\n")},
        {"v1 line without end", Text("PROXY TCP4 " + std::string(120, '1'))},
        {"lower case", Text("proxy TCP4 1.2.3.4 5.6.7.8 1 2\r\n")},
    };
    for (const auto& b : broken)
        EXPECT_EQ(Parse(b.bytes.data(), b.bytes.size()).status, Status::Invalid) << b.what;
}

TEST(ProxyHeader, LooksLikeHeaderOnItsFirstBytes) {
    const Bytes v2 = V2(0x21, 0x11, kV4), v1 = Text("PROXY TCP4 1.2.3.4 5.6.7.8 1 2\r\n");
    // False can also mean that too few bytes have come: four bytes of a version 1 header are not
    // enough, six are. A caller that gets false on a short read has to ask again with more.
    EXPECT_TRUE(proxyheader::LooksLikeHeader(v2.data(), 5));
    EXPECT_TRUE(proxyheader::LooksLikeHeader(v1.data(), 6));
    EXPECT_FALSE(proxyheader::LooksLikeHeader(v1.data(), 4)) << "too little to tell";
    const Bytes frame(16, 0);
    EXPECT_FALSE(proxyheader::LooksLikeHeader(frame.data(), frame.size()));
}

} // namespace

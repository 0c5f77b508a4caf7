#pragma once
// The proxies whose word on the client's address is taken: address blocks (ADDRESS/BITS, IPv4 or
// IPv6). From one of them, the HTTP side takes the client from X-Forwarded-For and the game port from
// the PROXY header; from anyone else those are not believed.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One block: "10.0.0.0/8", "fd00::/8", or an address alone (all its bits).
struct AddressBlock {
    bool v6 = false;
    std::array<uint8_t, 16> bytes{};
    int bits = 0;
};
bool ParseAddressBlock(std::string_view text, AddressBlock& block);

// An address as the server names clients: IPv4 dotted, IPv6 in its short form, an IPv4-mapped IPv6
// address as IPv4. Empty when text is no address.
std::string CanonicalAddress(std::string_view text);

class TrustedProxies {
public:
    TrustedProxies() = default;
    // Blocks that do not parse are left out (the options check them first).
    explicit TrustedProxies(const std::vector<std::string>& blocks);

    bool Empty() const { return blocks_.empty(); }
    bool Contains(std::string_view address) const;

    // The client behind peer, given the request's X-Forwarded-For values joined by commas (empty: none).
    // From an untrusted peer, the peer itself. From a trusted one, the entries are read right to left,
    // each added by the hop before: the first that is not a trusted proxy is the client. An entry that
    // is no address stops the walk at the hop that added it; when all are trusted, the left-most.
    std::string ClientAddress(const std::string& peer, std::string_view forwardedFor) const;

private:
    std::vector<AddressBlock> blocks_;
};

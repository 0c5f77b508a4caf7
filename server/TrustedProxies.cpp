/*
 * Parses addresses and prefix blocks into one binary form and uses them to decide which client
 * address to believe behind a chain of proxies. IPv4 occupies the first four of the sixteen bytes,
 * and IPv4-mapped IPv6 is folded into it, so both spellings match the same block. The constructor
 * parses the configured blocks once; ClientAddress tests the peer against them and then walks the
 * forwarded entries through ParseEntry and InBlock. Text that does not parse is never treated as a
 * trusted address.
 */
#include "server/TrustedProxies.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace {
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// An address alone, as bytes; an IPv4-mapped IPv6 address is read as IPv4.
bool ParseAddress(std::string_view text, AddressBlock& out) {
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string s(text);
    out = AddressBlock{};
    if (inet_pton(AF_INET, s.c_str(), out.bytes.data()) == 1) {
        out.bits = 32;
        return true;
    }
    if (inet_pton(AF_INET6, s.c_str(), out.bytes.data()) != 1) return false;
    static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // The mapped form is ten zero bytes, two 0xff and the four IPv4 bytes. Those four move to the
    // front and the rest is cleared, giving the same value as the dotted spelling.
    if (std::equal(kMapped, kMapped + 12, out.bytes.begin())) {
        std::copy(out.bytes.begin() + 12, out.bytes.end(), out.bytes.begin());
        std::fill(out.bytes.begin() + 4, out.bytes.end(), 0);
        out.bits = 32;
        return true;
    }
    out.v6 = true;
    out.bits = 128;
    return true;
}

// Compares whole bytes, then the remaining high bits. For a /12 the first byte uses mask 0xff; at
// the second, left is 4 and the mask 0xf0, so 0x10 to 0x1f match each other and 0x20 does not. A
// /0 skips the loop and matches every address of its family. Only the block's bits count, not the
// address's.
bool InBlock(const AddressBlock& address, const AddressBlock& block) {
    if (address.v6 != block.v6) return false;
    for (int bit = 0; bit < block.bits; bit += 8) {
        const int left = block.bits - bit;
        const uint8_t mask = left >= 8 ? 0xff : static_cast<uint8_t>(0xff << (8 - left));
        if ((address.bytes[bit / 8] & mask) != (block.bytes[bit / 8] & mask)) return false;
    }
    return true;
}

std::string Text(const AddressBlock& address) {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(address.v6 ? AF_INET6 : AF_INET, address.bytes.data(), text, sizeof text);
    return text;
}

// One X-Forwarded-For entry: an address, "[v6]" or "[v6]:port", or IPv4 with a port.
bool ParseEntry(std::string_view entry, AddressBlock& out) {
    entry = Trim(entry);
    if (!entry.empty() && entry.front() == '[') {
        const size_t close = entry.find(']');
        if (close == std::string_view::npos) return false;
        const std::string_view rest = entry.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        return ParseAddress(entry.substr(1, close - 1), out) && out.v6;
    }
    // Exactly one colon means a port follows; a bare IPv6 address has at least two and is left
    // whole.
    const size_t colon = entry.find(':');
    if (colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos)
        entry = entry.substr(0, colon); // IPv4:port
    return ParseAddress(entry, out);
}
} // namespace

bool ParseAddressBlock(std::string_view text, AddressBlock& block) {
    const size_t slash = text.find('/');
    AddressBlock parsed;
    if (!ParseAddress(text.substr(0, slash), parsed)) return false;
    // A mapped IPv4 address with a prefix would need the prefix moved too: only plain forms take one.
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        int bits = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        // from_chars stops quietly at the first character it cannot use, so end must reach the end
        // of the text: "8x" is refused. It also accepts a minus sign, hence the test for
        // negatives.
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || bits < 0 ||
            bits > (parsed.v6 ? 128 : 32))
            return false;
        if (!parsed.v6 && text.substr(0, slash).find(':') != std::string_view::npos) return false;
        parsed.bits = bits;
    }
    // Written only on success, so a refused text leaves the caller's block unchanged.
    block = parsed;
    return true;
}

// Going through the binary form gives every spelling of an address the same text, so results can
// be compared as strings.
std::string CanonicalAddress(std::string_view text) {
    AddressBlock address;
    return ParseAddress(text, address) ? Text(address) : std::string();
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& blocks) {
    for (const std::string& text : blocks) {
        AddressBlock block;
        if (ParseAddressBlock(text, block)) blocks_.push_back(block);
    }
}

bool TrustedProxies::Contains(std::string_view address) const {
    AddressBlock parsed;
    if (!ParseAddress(address, parsed)) return false;
    for (const AddressBlock& block : blocks_)
        if (InBlock(parsed, block)) return true;
    return false;
}

// With entries "A, B, P" and only P a trusted proxy, P is read first and passed over, then B
// becomes the client and the walk stops. A is never read, since nobody trusted vouches for it. A
// trusted peer with no usable entries is itself the client.
std::string TrustedProxies::ClientAddress(const std::string& peer, std::string_view forwardedFor) const {
    if (!Contains(peer)) return peer;
    std::string client = peer;
    while (!forwardedFor.empty()) {
        const size_t comma = forwardedFor.rfind(',');
        const std::string_view entry =
            comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
        // Shortened before any test, so that skipping an empty entry still moves the walk on and
        // the loop ends.
        forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
        if (Trim(entry).empty()) continue; // "a,,b" or a trailing comma
        AddressBlock parsed;
        if (!ParseEntry(entry, parsed)) break;
        // Set before the trust test, so when every entry is trusted the last one read, the
        // left-most, remains.
        client = Text(parsed);
        bool trusted = false;
        for (const AddressBlock& block : blocks_) trusted = trusted || InBlock(parsed, block);
        if (!trusted) break;
    }
    return client;
}

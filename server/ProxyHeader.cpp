/*
 * Recognises a PROXY protocol header at the front of a connection's bytes and extracts the
 * client's address from it. Parse picks the binary or the text reader by the opening bytes. No
 * state is kept between calls, so a caller that gets NeedMore must call again with the earlier
 * bytes and the new ones together.
 */
#include "server/ProxyHeader.h"

#include "server/TrustedProxies.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

namespace proxyheader {
namespace {

constexpr uint8_t kSignature[12] = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D, 0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::string_view kTextStart = "PROXY ";
constexpr size_t kMaxTextLength = 107; // the longest version 1 line, CRLF included

// Compares only as many bytes as both sides have, so a cut-off prefix matches too: "PRO" passes
// for "PROXY ". Callers check the size themselves before relying on a full match.
bool StartsWith(const uint8_t* data, size_t size, const uint8_t* prefix, size_t prefixSize) {
    return std::memcmp(data, prefix, std::min(size, prefixSize)) == 0;
}

Result Invalid() {
    return {Status::Invalid, 0, {}};
}

Result ParseBinary(const uint8_t* data, size_t size) {
    if (size < 16) return {};
    const uint8_t version = data[12] >> 4, command = data[12] & 0x0F;
    if (version != 2 || command > 1) return Invalid();
    // The length field is big-endian and counts what follows the 16 fixed bytes: 0x00 0x0C gives
    // 16 + 12 = 28. The limit is tested before waiting for the rest, so an oversized claim is
    // refused at once.
    const size_t length = 16 + (size_t(data[14]) << 8 | data[15]);
    if (length > kMaxLength) return Invalid();
    if (size < length) return {};
    if (command == 0) return {Status::Local, length, {}}; // addresses, if any, are ignored
    const uint8_t family = data[13] >> 4, transport = data[13] & 0x0F;
    char text[INET6_ADDRSTRLEN] = {};
    // The game port is TCP: a stream, from an IPv4 or IPv6 source.
    if (transport != 1) return Invalid();
    // Twelve bytes hold two IPv4 addresses and two ports, 36 the same for IPv6. A longer block
    // passes too; length covers its extra bytes, so the caller skips them.
    if (family == 1 && length >= 16 + 12)
        inet_ntop(AF_INET, data + 16, text, sizeof text);
    else if (family == 2 && length >= 16 + 36)
        inet_ntop(AF_INET6, data + 16, text, sizeof text);
    else
        return Invalid(); // unspecified, a Unix socket, or too short for its addresses
    return {Status::Proxied, length, CanonicalAddress(text)};
}

// "PROXY TCP4 SRC DST SPORT DPORT\r\n", "PROXY TCP6 ...", or "PROXY UNKNOWN[ ...]\r\n".
Result ParseText(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t end = bytes.find("\r\n");
    // Once 107 bytes hold no CRLF, no permitted line can still complete, so waiting ends.
    if (end == std::string_view::npos) return size >= kMaxTextLength ? Invalid() : Result{};
    if (end + 2 > kMaxTextLength) return Invalid();
    std::vector<std::string_view> words;
    for (std::string_view line = bytes.substr(0, end); !line.empty();) {
        const size_t space = line.find(' ');
        words.push_back(line.substr(0, space));
        if (space == std::string_view::npos) break;
        line.remove_prefix(space + 1);
    }
    if (words.size() >= 2 && words[1] == "UNKNOWN") return {Status::Local, end + 2, {}};
    if (words.size() != 6 || (words[1] != "TCP4" && words[1] != "TCP6")) return Invalid();
    for (size_t i = 4; i < 6; ++i) {
        int port = -1;
        // from_chars takes a minus sign and stops at the first non-digit: "80x" fails on stop,
        // "-1" on the range.
        const auto [stop, error] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), port);
        if (error != std::errc() || stop != words[i].data() + words[i].size() || port < 0 || port > 65535)
            return Invalid();
    }
    const bool v6 = words[1] == "TCP6";
    uint8_t probe[16];
    for (size_t i = 2; i < 4; ++i)
        if (inet_pton(v6 ? AF_INET6 : AF_INET, std::string(words[i]).c_str(), probe) != 1) return Invalid();
    return {Status::Proxied, end + 2, CanonicalAddress(words[2])};
}

} // namespace

Result Parse(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    if (StartsWith(data, size, kSignature, sizeof kSignature))
        return size < sizeof kSignature ? Result{} : ParseBinary(data, size);
    if (StartsWith(data, size, reinterpret_cast<const uint8_t*>(kTextStart.data()), kTextStart.size()))
        return size < kTextStart.size() ? Result{} : ParseText(data, size);
    return Invalid();
}

bool LooksLikeHeader(const uint8_t* data, size_t size) {
    // With fewer bytes a lone "P" would already match, as StartsWith accepts partial prefixes.
    if (size < 5) return false;
    return StartsWith(data, size, kSignature, sizeof kSignature) ||
           StartsWith(data, size, reinterpret_cast<const uint8_t*>(kTextStart.data()), kTextStart.size());
}

} // namespace proxyheader

#pragma once
// Where the web game finds its game server. The text comes from the page's address (?server=) or the
// build's setting, so only a plain HOST or HOST:PORT passes: a DNS name or an IPv4 address, or an IPv6
// address in brackets, and a port 1..65535. Nothing that could carry a scheme, a user, a path or a
// second address gets through to the URL the socket opens.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace web {

struct ServerAddress {
    std::string host; // as a URL writes it: "[::1]" keeps its brackets
    int port = 0;     // 0: none was given
};

namespace detail {
inline bool IsAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Dot-separated labels of letters, digits and inner hyphens (an IPv4 address is one of these too).
inline bool IsHostName(std::string_view name) {
    if (name.empty() || name.size() > 253) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t dot = std::min(name.find('.', start), name.size());
        const std::string_view label = name.substr(start, dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!IsAsciiAlnum(c) && c != '-') return false;
        start = dot + 1;
    }
    return true;
}

inline bool IsBracketedIPv6(std::string_view text) {
    if (text.size() < 4 || text.front() != '[' || text.back() != ']' || text.size() > 47) return false;
    bool colon = false;
    for (char c : text.substr(1, text.size() - 2)) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (c == ':') colon = true;
        if (!hex && c != ':' && c != '.') return false;
    }
    return colon;
}

inline bool ParsePort(std::string_view digits, int& port) {
    if (digits.empty() || digits.size() > 5) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    port = value;
    return true;
}
} // namespace detail

// The address in text, or nothing when it is not a plain HOST or HOST:PORT.
inline std::optional<ServerAddress> ParseServerAddress(std::string_view text) {
    ServerAddress address;
    std::string_view host = text;
    const size_t bracket = text.rfind(']');
    const size_t colon = text.rfind(':');
    // A port follows the last colon unless that colon is inside an IPv6 address's brackets.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = text.substr(0, colon);
        if (!detail::ParsePort(text.substr(colon + 1), address.port)) return std::nullopt;
    }
    if (!detail::IsHostName(host) && !detail::IsBracketedIPv6(host)) return std::nullopt;
    address.host = std::string(host);
    return address;
}

// HOST:PORT of address, with defaultPort when it names none.
inline std::string HostAndPort(const ServerAddress& address, int defaultPort) {
    return address.host + ":" + std::to_string(address.port ? address.port : defaultPort);
}

// The folder of the browser's storage that holds the player's saves while playing against server
// (HOST:PORT). The player's own server, the page's or the build's, keeps "marrowgate"; another one
// that a link's ?server= names gets a player of its own, so the saved account ID, which every request
// carries, never goes to a server the player did not choose.
inline std::string DataFolderFor(const std::string& server, bool ownServer) {
    if (ownServer) return "marrowgate";
    std::string folder = "marrowgate-server-";
    for (char c : server) folder += detail::IsAsciiAlnum(c) || c == '.' || c == '-' ? c : '_';
    return folder;
}

} // namespace web

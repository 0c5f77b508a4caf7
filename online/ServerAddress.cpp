/*
 * Turns address text into a host, port and TLS flag, laying it over the compiled-in defaults.
 */
#include "online/ServerAddress.h"

#include <charconv>

#ifndef MG_SERVER_HOST
#define MG_SERVER_HOST "127.0.0.1"
#endif
#ifndef MG_SERVER_PORT
#define MG_SERVER_PORT 10005
#endif

bool ParseServerAddress(std::string_view text, ServerAddress& address) {
    constexpr std::string_view kTls = "tls://";
    const bool tls = text.substr(0, kTls.size()) == kTls;
    if (tls) text.remove_prefix(kTls.size());
    int port = address.port;
    const size_t colon = text.rfind(':');
    std::string_view host = text;
    if (colon != std::string_view::npos) {
        host = text.substr(0, colon);
        const std::string_view digits = text.substr(colon + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // from_chars stops at the first character it cannot use, so "80x" fails the end test; an
        // empty port, as in "host:", is an error as well.
        if (error != std::errc() || end != digits.data() + digits.size() || port <= 0 || port > 65535)
            return false;
    }
    if (host.empty() || host.find_first_of("/:@ ") != std::string_view::npos) return false;
    address.host.assign(host);
    address.port = port;
    address.tls = tls;
    return true;
}

ServerAddress BuildServerAddress() {
    ServerAddress address;
    // Set before parsing, so that a host text without a port keeps it.
    address.port = MG_SERVER_PORT;
    if (!ParseServerAddress(MG_SERVER_HOST, address)) address.host = MG_SERVER_HOST;
    return address;
}

ServerAddress ServerAddressOr(std::string_view text) {
    ServerAddress address = BuildServerAddress();
    if (!text.empty()) ParseServerAddress(text, address);
    return address;
}

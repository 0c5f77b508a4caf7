#pragma once
// Where the game's own connection goes: a host and port, plain TCP or TLS.
#include <string>
#include <string_view>

struct ServerAddress {
    std::string host;
    int port = 0;
    // tls://host:port: TLS, the peer's certificate verified against the system's store and the host name.
    bool tls = false;
    // Tests only: a file of CA certificates trusted beside the system's. It adds trust; no check is dropped.
    std::string extraTrustFile;
};

// Reads "host", "host:port", "tls://host" or "tls://host:port" into address; a missing port keeps the
// one address had. False, with address untouched, when the text is malformed (empty host, bad port).
bool ParseServerAddress(std::string_view text, ServerAddress& address);
// The build's game server (which may itself name TLS).
ServerAddress BuildServerAddress();
// `text` read over the build's address; empty or malformed text leaves the build's address.
ServerAddress ServerAddressOr(std::string_view text);

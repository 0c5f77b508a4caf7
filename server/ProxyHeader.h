#pragma once
// The PROXY protocol header a TCP proxy sends ahead of the client's bytes to name the client: version 2
// (binary, haproxy's send-proxy-v2) and version 1 (one text line, what nginx's stream module sends).
// The game port reads it from trusted proxies only, and refuses it from anyone else.
#include <cstddef>
#include <cstdint>
#include <string>

namespace proxyheader {

enum class Status {
    NeedMore, // a header so far: wait for more bytes
    Invalid,  // not a header, or a broken one
    Local,    // the proxy's own connection (a health check): no client named
    Proxied,  // a client's connection: source is the client's address
};

struct Result {
    Status status = Status::NeedMore;
    size_t length = 0;  // bytes of the header (Local, Proxied); what follows is the client's
    std::string source; // Proxied: the client's address as the server names clients
};

// The longest header read; a longer one is Invalid.
constexpr size_t kMaxLength = 16 + 1024;

Result Parse(const uint8_t* data, size_t size);

// True when the bytes begin as a header of either version does (at least 5 bytes of it): a client
// that is not a trusted proxy sending this is refused.
bool LooksLikeHeader(const uint8_t* data, size_t size);

} // namespace proxyheader

#pragma once
// The opening handshake of a WebSocket connection (RFC 6455, section 4) on the HTTP side: checks a
// request for the upgrade, its key, its version and the page's origin, and words the answer.
#include "server/HttpContent.h"
#include "server/HttpRequest.h"

#include <string>
#include <vector>

inline constexpr char kWebSocketPath[] = "/ws";

// Which pages may open the WebSocket: a browser names its page's origin ("http://host:port") and a
// page from anywhere else is refused. A client that names no origin is not a browser page (it could
// as well use the game port) and is let in.
class OriginPolicy {
public:
    // The origins of the HTTP side itself: its listen address and port; for a loopback address also
    // "localhost"; for the wildcard address every address of the machine's interfaces.
    static OriginPolicy OwnAddress(const std::string& listenHost, int port);
    void Allow(const std::string& origin);
    bool Allows(const std::string& origin) const;
    const std::vector<std::string>& Allowed() const { return allowed_; }

private:
    std::vector<std::string> allowed_; // lower case, no trailing slash
};

// 101 with the switch's headers, or the refusal (400, 403, 405, 426) with a one-line reason.
HttpReply AnswerHandshake(const HttpRequest& request, const OriginPolicy& origins);
// Sec-WebSocket-Accept for a key: base64 of the SHA-1 of the key and the protocol's GUID.
std::string WebSocketAcceptKey(const std::string& key);

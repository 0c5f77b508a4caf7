/*
 * Answers the HTTP request that opens a WebSocket. AnswerHandshake makes its checks in turn and
 * the first to fail picks the refusal; a request that passes them gets status 101 with an accept
 * value computed from its key. OriginPolicy holds the page origins allowed to connect: OwnAddress
 * derives them from the listening address, and Allow adds one at a time in the normal form that
 * Allows compares against.
 */
#include "server/WebSocketHandshake.h"

#include "server/ListeningSocket.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cctype>

namespace {
// Fixed by the WebSocket standard: clients compute the accept value with the same string and drop
// the connection if the results differ.
constexpr char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Whether a comma-separated header value holds token, case-insensitively.
bool HasToken(const std::string& value, const std::string& token) {
    // Only value is lowered, so token must be given in lower case. "keep-alive, Upgrade" yields
    // the items "keep-alive" and "upgrade"; whole items are compared, so part of a longer word
    // does not match.
    size_t at = 0;
    const std::string lower = Lower(value);
    while (at <= lower.size()) {
        size_t end = lower.find(',', at);
        if (end == std::string::npos) end = lower.size();
        std::string item = lower.substr(at, end - at);
        item.erase(0, item.find_first_not_of(" \t"));
        // For an item of blanks only, the line above has erased everything; here npos + 1 wraps to
        // 0, and erasing from 0 in an empty string is valid.
        item.erase(item.find_last_not_of(" \t") + 1);
        if (item == token) return true;
        at = end + 1;
    }
    return false;
}

// A key is the base64 form of 16 bytes: 22 characters and "==".
bool IsValidKey(const std::string& key) {
    // Sixteen bytes are five groups of three and one byte over: 20 characters, then 2 more and the
    // padding. Only this form is checked; the key is not decoded.
    if (key.size() != 24 || key.compare(22, 2, "==") != 0) return false;
    for (size_t i = 0; i < 22; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        if (!std::isalnum(c) && c != '+' && c != '/') return false;
    }
    return true;
}

std::string Origin(const std::string& host, int port) {
    return "http://" + ListeningSocket::FormatAddress(host, port);
}

// headerLines holds complete lines, each with its own CRLF, as callers here pass them.
HttpReply Refuse(int status, const std::string& reason, std::string headerLines = {}) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = reason + "\n";
    reply.headerLines = std::move(headerLines);
    return reply;
}
} // namespace

// A wildcard address is never what a browser names as its origin, so it is expanded into the
// addresses of the machine's interfaces plus localhost. A specific address allows itself, and
// localhost too when it is loopback. The interfaces are read once, so addresses gained later are
// not in the policy.
OriginPolicy OriginPolicy::OwnAddress(const std::string& listenHost, int port) {
    OriginPolicy policy;
    in_addr address{};
    const bool numeric = inet_pton(AF_INET, listenHost.c_str(), &address) == 1;
    if ((numeric && address.s_addr == htonl(INADDR_ANY)) || listenHost == "::") {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0) {
            for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
                // An interface without an address is listed with a null pointer.
                if (!entry->ifa_addr) continue;
                const int family = entry->ifa_addr->sa_family;
                // IPv4 addresses count for both wildcards, IPv6 ones only for "::". Other families
                // give null and are skipped below.
                const void* in = family == AF_INET
                                     ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr)
                                 : family == AF_INET6 && listenHost == "::"
                                     ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr)
                                     : nullptr;
                char text[INET6_ADDRSTRLEN];
                if (in && inet_ntop(family, in, text, sizeof text)) policy.Allow(Origin(text, port));
            }
            freeifaddrs(list);
        }
        policy.Allow(Origin("localhost", port));
    } else {
        policy.Allow(Origin(listenHost, port));
        // In host order the first octet is the top byte: 0x7f000001 shifted by 24 leaves 0x7f,
        // which is 127, so the whole loopback range qualifies.
        if ((numeric && (ntohl(address.s_addr) >> 24) == 127) || listenHost == "::1")
            policy.Allow(Origin("localhost", port));
    }
    return policy;
}

void OriginPolicy::Allow(const std::string& origin) {
    std::string normal = Lower(origin);
    while (!normal.empty() && normal.back() == '/') normal.pop_back();
    if (!normal.empty() && !Allows(normal)) allowed_.push_back(normal);
}

// The whole origin must be equal, scheme and port included; only letter case is ignored.
bool OriginPolicy::Allows(const std::string& origin) const {
    const std::string normal = Lower(origin);
    return std::find(allowed_.begin(), allowed_.end(), normal) != allowed_.end();
}

std::string WebSocketAcceptKey(const std::string& key) {
    // The key goes in as the text received, not as the bytes it encodes.
    const std::string text = key + kGuid;
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // Base64 turns the 20 digest bytes into 4 * 7 = 28 characters, and EVP_EncodeBlock adds a
    // terminating zero, so 29 bytes. The returned length leaves the zero out.
    unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    const int length = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<size_t>(length));
}

HttpReply AnswerHandshake(const HttpRequest& request, const OriginPolicy& origins) {
    if (request.method != "GET") return Refuse(405, "a WebSocket opens with GET", "Allow: GET\r\n");
    if (request.minorVersion < 1) return Refuse(400, "a WebSocket needs HTTP/1.1");
    const std::string* upgrade = request.Header("upgrade");
    const std::string* connection = request.Header("connection");
    if (!upgrade || !HasToken(*upgrade, "websocket") || !connection || !HasToken(*connection, "upgrade"))
        return Refuse(426, "this address speaks WebSocket only",
                      "Upgrade: websocket\r\nSec-WebSocket-Version: 13\r\n");
    const std::string* version = request.Header("sec-websocket-version");
    if (!version || *version != "13")
        return Refuse(426, "unsupported WebSocket version", "Sec-WebSocket-Version: 13\r\n");
    // A second copy could say something else to a proxy than to us: one of each or nothing.
    if (request.HeaderCount("origin") > 1 || request.HeaderCount("sec-websocket-key") > 1)
        return Refuse(400, "a header that must be single is repeated");
    const std::string* key = request.Header("sec-websocket-key");
    if (!key || !IsValidKey(*key)) return Refuse(400, "bad Sec-WebSocket-Key");
    const std::string* origin = request.Header("origin");
    // Browsers send Origin with every WebSocket handshake, so this limits which pages may connect;
    // a client that sends none passes.
    if (origin && !origins.Allows(*origin)) return Refuse(403, "origin not allowed");
    HttpReply reply;
    reply.status = 101;
    reply.headerLines =
        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + WebSocketAcceptKey(*key) +
        "\r\n";
    return reply;
}

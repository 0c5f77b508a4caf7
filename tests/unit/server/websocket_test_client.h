#pragma once
// The game server with its HTTP side and WebSocket joined as in the server program, and a blocking
// WebSocket client that speaks the game's frames in binary messages.
#include "protocol/FrameCodec.h"
#include "protocol/PacketBase.h"
#include "server/HttpFileServer.h"
#include "server/WebSocketFrame.h"
#include "server/WebSocketGateway.h"
#include "test_server_harness.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wstest {

using testserver::Bytes;

// A RunningServer plus its HTTP side on a free loopback port, with the WebSocket at /ws.
class RunningWebServer {
public:
    explicit RunningWebServer(ServerConfig config = {}, const std::vector<std::string>& origins = {})
        : game_(config) {
        HttpLimits limits;
        limits.idleTimeoutSeconds = game_.config().idleTimeoutSeconds;
        limits.requestDeadlineSeconds = game_.config().requestDeadlineSeconds;
        http_ = std::make_unique<HttpFileServer>("127.0.0.1", 0, game_.dir(), limits);
        http_->SetQuiet(true);
        http_->SetTrustedProxies(TrustedProxies(game_.config().trustedProxies));
        std::string error;
        started_ = game_.started() && http_->Start(error);
        if (!started_) return;
        OriginPolicy policy = OriginPolicy::OwnAddress("127.0.0.1", http_->Port());
        for (const std::string& origin : origins) policy.Allow(origin);
        ServeWebSocket(*http_, game_.server(), policy);
        thread_ = std::thread([this] { http_->Run(); });
    }
    ~RunningWebServer() {
        http_->RequestStop();
        if (thread_.joinable()) thread_.join();
    }
    bool started() const { return started_; }
    int gamePort() const { return game_.port(); }
    int httpPort() const { return http_->Port(); }
    GameServer& server() { return game_.server(); }

private:
    testserver::RunningServer game_;
    std::unique_ptr<HttpFileServer> http_;
    std::thread thread_;
    bool started_ = false;
};

inline std::string UpgradeRequest(int port, const std::string& extra = {}) {
    return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
           "Sec-WebSocket-Version: 13\r\n" +
           extra + "\r\n";
}

// A blocking client connection to the HTTP side.
class WsClient {
public:
    explicit WsClient(int port, int timeoutMs = 3000, const char* source = nullptr)
        : port_(port), raw_(port, timeoutMs, source) {}

    // Sends the upgrade request (with extra header lines and anything to follow it in the same write)
    // and reads the answer's head; returns its status, 0 when none came.
    int Handshake(const std::string& extra = {}, const Bytes& after = {}) {
        const std::string request = UpgradeRequest(port_, extra);
        Bytes bytes(request.begin(), request.end());
        bytes.insert(bytes.end(), after.begin(), after.end());
        if (!raw_.connected() || !raw_.WriteRaw(bytes)) return 0;
        while (head_.find("\r\n\r\n") == std::string::npos) {
            uint8_t byte;
            if (recv(Fd(), &byte, 1, 0) != 1) return 0;
            head_ += static_cast<char>(byte);
        }
        int status = 0;
        std::sscanf(head_.c_str(), "HTTP/1.1 %d", &status);
        return status;
    }
    const std::string& head() const { return head_; }

    bool Send(websocket::Opcode op, const Bytes& payload, bool fin = true) {
        Bytes frame;
        const uint8_t mask[4] = {0x5a, 0x01, 0xc3, 0x77};
        websocket::AppendClientFrame(op, payload.data(), payload.size(), mask, frame, fin);
        return raw_.WriteRaw(frame);
    }
    bool SendRaw(const Bytes& bytes) { return raw_.WriteRaw(bytes); }
    // One game frame in one binary message.
    bool SendBody(const CPacketBase& packet) { return Send(websocket::OpBinary, Frame(packet)); }

    static Bytes Frame(const CPacketBase& packet) {
        Bytes frame;
        CFrameWriter().Append(packet.GetData(), packet.GetDataSize(), frame);
        return frame;
    }

    // The next message or control frame from the server; false when the connection ended first.
    bool Next(websocket::Opcode& kind, Bytes& payload) {
        while (events_.empty()) {
            if (tcpClosed_) return false;
            uint8_t buffer[4096];
            const ssize_t n = recv(Fd(), buffer, sizeof buffer, 0);
            if (n <= 0) {
                // A reset after the server's close frame ends the connection as well.
                tcpClosed_ = n == 0 || errno == ECONNRESET;
                return false;
            }
            if (!reader_.Feed(buffer, size_t(n), [&](const websocket::Event& e) {
                    events_.push_back({e.kind, Bytes(e.data, e.data + e.length)});
                    if (e.kind == websocket::OpClose) closeCode_ = e.closeCode;
                }))
                return false;
        }
        kind = events_.front().first;
        payload = events_.front().second;
        events_.erase(events_.begin());
        return true;
    }
    // The next game body, unframed (a binary message must hold exactly one frame).
    bool ReadBody(Bytes& body) {
        websocket::Opcode kind;
        Bytes payload;
        while (Next(kind, payload)) {
            if (kind != websocket::OpBinary) {
                if (kind == websocket::OpClose) return false;
                continue;
            }
            std::vector<Bytes> bodies;
            CFrameAssembler assembler;
            assembler.Feed(payload.data(), payload.size(),
                           [&](const uint8_t* b, size_t len) { bodies.emplace_back(b, b + len); });
            if (bodies.size() != 1 || assembler.PendingBytes() != 0) return false;
            body = bodies.front();
            return true;
        }
        return false;
    }
    // Reads to the server's close frame, answers it and waits for the TCP close; returns the code, or
    // -1 when no close frame came (time-out, or the socket closed without one).
    int WaitClose() {
        websocket::Opcode kind;
        Bytes payload;
        while (closeCode_ < 0 && Next(kind, payload)) {
        }
        if (closeCode_ < 0) return -1;
        Send(websocket::OpClose, {});
        while (Next(kind, payload)) {
        }
        return tcpClosed_ ? closeCode_ : -1;
    }
    // Ends with our close and returns the code the server echoed.
    int Close(uint16_t code) {
        Send(websocket::OpClose, {uint8_t(code >> 8), uint8_t(code)});
        return WaitClose();
    }

    // A request without an answer: the accept body, the request, the server's close code (-1: none).
    int SendOnly(const CPacketBase& request) {
        Bytes accept;
        if (Handshake() != 101 || !ReadBody(accept) || !SendBody(request)) return -1;
        return WaitClose();
    }
    // The whole game exchange: the accept body, the request, its answer.
    std::optional<Bytes> Exchange(const CPacketBase& request) {
        Bytes accept, answer;
        if (Handshake() != 101 || !ReadBody(accept) || !SendBody(request) || !ReadBody(answer))
            return std::nullopt;
        return answer;
    }

private:
    int Fd() const { return raw_.fd(); }

    int port_;
    testserver::RawClient raw_;
    std::string head_;
    websocket::Reader reader_{1 << 20, false};
    std::vector<std::pair<websocket::Opcode, Bytes>> events_;
    int closeCode_ = -1;
    bool tcpClosed_ = false;
};

} // namespace wstest

// The game server's WebSocket connections: adopted from the HTTP side after the handshake, then served
// like game connections, with the game's byte stream inside binary messages (one frame a message).
#include "server/GameLoop.h"

#include "server/EpollKey.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <string>

namespace {
// One message carries one frame: its header and the largest body.
constexpr size_t kMaxMessage = FrameLimits::kHeaderSize + FrameLimits::kMaxBodySize;
} // namespace

void GameLoop::AdoptWebSocket(HttpHandover handover) {
    {
        std::lock_guard<std::mutex> lock(adoptMutex_);
        adopted_.push_back(std::move(handover));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(adoptEvent_, &one, sizeof one);
}

void GameLoop::TakeAdopted() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(adoptEvent_, &count, sizeof count);
    std::vector<HttpHandover> taken;
    {
        std::lock_guard<std::mutex> lock(adoptMutex_);
        taken.swap(adopted_);
    }
    for (HttpHandover& handover : taken) {
        const int fd = handover.fd;
        MakeRoomFor(handover.address);
        auto connection = std::make_unique<ServerConnection>(fd, handover.address, ++serial_);
        connection->UseWebSocket(kMaxMessage);
        connection->QueueRaw(reinterpret_cast<const uint8_t*>(handover.output.data()),
                             handover.output.size());
        connection->QueueFramed(acceptFrame_);
        ServerConnection& ref = AddConnection(std::move(connection));
        // What the client sent behind its handshake is read as if it came now.
        OnWebSocketBytes(ref, reinterpret_cast<const uint8_t*>(handover.input.data()), handover.input.size());
    }
}

void GameLoop::OnWebSocketBytes(ServerConnection& connection, const uint8_t* data, size_t length) {
    const int fd = connection.Fd();
    uint16_t failCode = 0;
    const char* failure = nullptr;
    bool peerClosed = false, delivered = false;
    uint16_t peerCode = websocket::kCloseNoStatus;
    const auto onEvent = [&](const websocket::Event& event) {
        if (failure) return;
        switch (event.kind) {
        case websocket::OpBinary: {
            delivered = true;
            // After the one request, messages are ignored, as bytes are on the game port.
            if (connection.GetState() != ServerConnection::StateAwaitRequest) return;
            const bool framesOk =
                connection.Assembler().Feed(event.data, event.length, [&](const uint8_t* body, size_t len) {
                    if (connection.GetState() == ServerConnection::StateAwaitRequest &&
                        !TooManyBadFrames(connection))
                        OnBody(connection, body, len);
                });
            if (connection.GetState() != ServerConnection::StateAwaitRequest) return;
            if (!framesOk) {
                failure = "bad frame header";
                failCode = websocket::kClosePolicy;
            } else if (TooManyBadFrames(connection)) {
                failure = "too many bad frames";
                failCode = websocket::kClosePolicy;
            } else if (connection.Assembler().PendingBytes() != 0) {
                failure = "message ends inside a frame";
                failCode = websocket::kCloseInvalidPayload;
            }
            return;
        }
        case websocket::OpPing: {
            if (connection.WebSocketCloseSent()) return;
            if (connection.PendingOutput() > kMaxMessage) {
                failure = "pings faster than their pongs are read";
                failCode = websocket::kClosePolicy;
                return;
            }
            std::vector<uint8_t> pong;
            websocket::AppendFrame(websocket::OpPong, event.data, event.length, pong);
            connection.QueueRaw(pong.data(), pong.size());
            return;
        }
        case websocket::OpClose:
            peerClosed = true;
            peerCode = event.closeCode;
            return;
        default:
            return; // a pong needs nothing
        }
    };
    const size_t messageBefore = connection.WebSocket().MessageBytes();
    if (!connection.WebSocket().Feed(data, length, onEvent) && !failure) {
        failure = "WebSocket protocol error";
        failCode = connection.WebSocket().ErrorCode();
    }
    // Pings and pongs alone do not keep a connection from its idle time-out; a message does, and so
    // does one growing (its whole-frame deadline still holds).
    if (delivered || peerClosed || connection.WebSocket().MessageBytes() > messageBefore) connection.Touch();
    connection.NoteFrameProgress(ServerConnection::Clock::now());
    if (failure) {
        LogRequest(connection, std::string(failure) + ", closed with " + std::to_string(failCode));
        EndWebSocket(connection, failCode);
        return;
    }
    if (peerClosed) {
        if (connection.WebSocketCloseSent()) {
            // Both sides said close: what is still queued goes out, then the connection ends.
            connection.SetPeerDone();
            if (connection.GetState() == ServerConnection::StateDraining) {
                CloseConnection(fd);
                return;
            }
        } else {
            EndWebSocket(connection, peerCode); // the peer's code goes back, as the protocol asks
            return;
        }
    }
    Pump(connection);
}

void GameLoop::EndWebSocket(ServerConnection& connection, uint16_t code) {
    if (connection.GetState() == ServerConnection::StateDraining) {
        CloseConnection(connection.Fd());
        return;
    }
    connection.QueueWebSocketClose(code);
    if (connection.GetState() == ServerConnection::StateAwaitStore) waiting_.erase(connection.Ticket());
    connection.SetState(ServerConnection::StateAnswering);
    Pump(connection);
}

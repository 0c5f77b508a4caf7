#pragma once
// One client connection of the game server: its frame assembly, its pending output and where it is in
// the accept, request, answer, close sequence.
#include "protocol/FrameCodec.h"
#include "server/WebSocketFrame.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ServerConnection {
public:
    enum State {
        StateAwaitRequest = 0, // accept packet sent; waiting for the one request
        StateAnswering = 1,    // request served; writing the answer, then closing our side
        StateDraining = 2,     // our side closed; waiting for the peer to close
        StateAwaitStore = 3,   // request handed to the database workers; waiting for their answer
        StateAwaitProxy = 4,   // from a trusted proxy: reading its PROXY header, nothing sent yet
    };
    using Clock = std::chrono::steady_clock;

    ServerConnection(int fd, std::string peer, uint32_t serial = 1)
        : fd_(fd), serial_(serial), peer_(std::move(peer)), accepted_(Clock::now()),
          lastActivity_(accepted_) {}

    int Fd() const { return fd_; }
    // Tells this connection from a later one on the same descriptor (EpollKey).
    uint32_t Serial() const { return serial_; }
    // The client's address: the socket's peer, or the client its trusted proxy named.
    const std::string& Peer() const { return peer_; }
    void SetPeer(std::string peer) { peer_ = std::move(peer); }
    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }
    CFrameAssembler& Assembler() { return assembler_; }

    // Queues one frame; on a WebSocket as one binary message.
    void QueueFrame(const std::vector<uint8_t>& body);
    // A frame built already; on a WebSocket as one binary message.
    void QueueFramed(const std::vector<uint8_t>& frame);
    // A kept answer's frame, shared by every connection that gets it: sent from where it is, not copied.
    void QueueShared(std::shared_ptr<const std::vector<uint8_t>> frame);
    // Bytes to send as they are (the handshake answer, WebSocket control frames).
    void QueueRaw(const uint8_t* data, size_t length);

    // The connection is a trusted proxy's: its PROXY header must be whole within the request deadline
    // of the connection's start. The header's bytes gather in ProxyBytes.
    void AwaitProxyHeader() {
        state_ = StateAwaitProxy;
        frameStarted_ = accepted_;
    }
    std::vector<uint8_t>& ProxyBytes() { return proxyBytes_; }
    // Called once the client is named: the connection then runs as any other.
    void ProxyHeaderDone() {
        state_ = StateAwaitRequest;
        frameStarted_ = {};
        proxyBytes_ = {};
    }
    // Whether the first bytes read were looked at for a PROXY header an untrusted peer may not send.
    bool FirstBytesChecked() const { return firstBytesChecked_; }
    void SetFirstBytesChecked() { firstBytesChecked_ = true; }

    // The connection came through the HTTP side's WebSocket: the game's byte stream runs inside
    // binary messages, parsed by this reader.
    void UseWebSocket(size_t maxMessage) { webSocket_ = std::make_unique<websocket::Reader>(maxMessage); }
    bool IsWebSocket() const { return webSocket_ != nullptr; }
    websocket::Reader& WebSocket() { return *webSocket_; }
    // Queues our close frame once; later calls do nothing.
    void QueueWebSocketClose(uint16_t code);
    bool WebSocketCloseSent() const { return closeSent_; }
    bool HasOutput() const { return PendingOutput() > 0; }
    size_t PendingOutput() const {
        return output_.size() - sent_ + (shared_ ? shared_->size() - sharedSent_ : 0);
    }
    // Writes what the socket takes now; false when the connection broke.
    bool Flush();

    // The database job this connection waits for, and when waiting turns into the failure answer.
    void AwaitStore(uint64_t ticket, Clock::time_point deadline) {
        state_ = StateAwaitStore;
        ticket_ = ticket;
        storeDeadline_ = deadline;
    }
    uint64_t Ticket() const { return ticket_; }
    bool StoreTimedOut(Clock::time_point now) const {
        return state_ == StateAwaitStore && now >= storeDeadline_;
    }

    // The epoll events the loop last registered for this connection, so that an unchanged interest
    // costs no system call.
    uint32_t Watched() const { return watched_; }
    void SetWatched(uint32_t events) { watched_ = events; }

    // The peer closed its sending side; nothing more will be read.
    void SetPeerDone() { peerDone_ = true; }
    bool PeerDone() const { return peerDone_; }

    void Touch() { lastActivity_ = Clock::now(); }
    bool IsIdleSince(Clock::time_point now, std::chrono::seconds limit) const {
        return now - lastActivity_ >= limit;
    }
    Clock::time_point Accepted() const { return accepted_; }
    // Call after feeding the assembler: starts the frame's clock at its first byte, stops it when the
    // frame is complete.
    void NoteFrameProgress(Clock::time_point now) {
        if (assembler_.PendingBytes() == 0 && (!webSocket_ || webSocket_->PendingBytes() == 0))
            frameStarted_ = {};
        else if (frameStarted_ == Clock::time_point{})
            frameStarted_ = now;
    }
    // A frame begun but not whole within limit of its first byte.
    bool IsFramePastDeadline(Clock::time_point now, std::chrono::seconds limit) const {
        return frameStarted_ != Clock::time_point{} && now - frameStarted_ >= limit;
    }

private:
    int fd_;
    uint32_t serial_;
    std::string peer_;
    int state_ = StateAwaitRequest;
    CFrameAssembler assembler_;
    CFrameWriter writer_;
    // Unsent bytes: output_ from sent_ on, then shared_ from sharedSent_ on.
    void StartAppending();
    std::vector<uint8_t> output_;
    size_t sent_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> shared_;
    size_t sharedSent_ = 0;
    Clock::time_point accepted_;
    Clock::time_point lastActivity_;
    Clock::time_point frameStarted_{};
    uint64_t ticket_ = 0;
    bool peerDone_ = false;
    uint32_t watched_ = 0;
    Clock::time_point storeDeadline_;
    std::unique_ptr<websocket::Reader> webSocket_;
    bool closeSent_ = false;
    std::vector<uint8_t> proxyBytes_;
    bool firstBytesChecked_ = false;
};

// The web build's transport: the browser's WebSocket to the game server's /ws (ws:// or wss:// as the
// page), one binary message per frame written. There is no worker thread: the page's event loop hands
// the socket's events over between frames, and they reach the owner as the worker's ticks would (Recv,
// and OnDisconnect when the peer closes normally, OnFailed for any other close code), so everything
// above behaves as on the desktop. A connection
// that fails before it opens is not reported, as a refused TCP connection is not; the callers' own
// time-outs end the request.
#include "online/SockClientImpl.h"

#include "online/ServerAddress.h"
#include "online/SockClientBase.h"

#include <emscripten.h>

#include <unordered_map>
#include <unordered_set>

extern "C" {
// host/web/net-library.js
int mg_net_ws_open(const char* host, int port);
int mg_net_ws_send(int socket, const void* data, size_t length);
void mg_net_ws_close(int socket);
}

namespace {
enum BrowserEvent { kOpened = 1, kMessage = 2, kClosed = 3 };

int g_inFlight = 0;

// Browser socket id -> its client.
std::unordered_map<int, CSockClientImpl*>& BySocket() {
    static std::unordered_map<int, CSockClientImpl*> table;
    return table;
}

// Clients not yet destroyed: a callback may end its own client's connection, never its life, but the
// table is checked before the client is touched again all the same.
std::unordered_set<const CSockClientImpl*>& Alive() {
    static std::unordered_set<const CSockClientImpl*> alive;
    return alive;
}
} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void mg_net_ws_event(int socket, int kind, const uint8_t* data, int length) {
    CSockClientImpl::OnBrowserEvent(socket, kind, data, length > 0 ? size_t(length) : 0);
}

int CSockClientImpl::ConnectionsInFlight() {
    return g_inFlight;
}

void CSockClientImpl::LeaveFlight() {
    if (!inFlight_) return;
    inFlight_ = false;
    --g_inFlight;
}

CSockClientImpl::~CSockClientImpl() {
    Destroy();
}

void CSockClientImpl::Create(CSockClientBase* owner) {
    owner_ = owner;
    Alive().insert(this);
    started_.SetEvent();
}

void CSockClientImpl::Connect(const ServerAddress& address) {
    if (phase_ != WebPhase::Unconnected) return; // one connection per client
    // The page's socket is the browser's WebSocket, secured by the page's own origin (wss:// on https).
    host_ = address.host;
    port_ = address.port;
    phase_ = WebPhase::Connecting;
    inFlight_ = true;
    ++g_inFlight;
    socket_ = host_.empty() ? 0 : mg_net_ws_open(host_.c_str(), port_);
    if (socket_ > 0)
        BySocket()[socket_] = this;
    else
        LeaveFlight(); // no socket could be made: nothing will ever arrive
}

void CSockClientImpl::Send(const void* data, size_t length) {
    if (phase_ == WebPhase::Closed || !data || length == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (phase_ == WebPhase::Open && sendQueue_.empty()) {
        mg_net_ws_send(socket_, bytes, length);
        return;
    }
    // Before the socket opens, the frames wait, in order.
    sendQueue_.push_back(QueuedBuffer{std::vector<uint8_t>(bytes, bytes + length), 0});
}

void CSockClientImpl::Disconnect() {
    if (!IsClosed()) DisconnectCore();
}

void CSockClientImpl::DisconnectCore() {
    owner_ = nullptr;
    LeaveFlight();
    if (socket_ > 0) {
        BySocket().erase(socket_);
        mg_net_ws_close(socket_);
    }
    socket_ = 0;
    sendQueue_.clear();
    phase_ = WebPhase::Closed;
}

void CSockClientImpl::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    DisconnectCore();
    Alive().erase(this);
}

bool CSockClientImpl::IsClosed() {
    return phase_ == WebPhase::Closed;
}

void CSockClientImpl::OnBrowserEvent(int socket, int kind, const uint8_t* data, size_t length) {
    const auto found = BySocket().find(socket);
    if (found == BySocket().end()) return; // a socket this side has closed already
    CSockClientImpl* client = found->second;
    switch (kind) {
    case kOpened:
        client->OnOpened();
        break;
    case kMessage:
        if (client->owner_ && data && length > 0) client->owner_->Recv(data, length);
        break;
    case kClosed:
        client->OnClosed(static_cast<int>(length));
        break;
    default:
        break;
    }
}

void CSockClientImpl::OnOpened() {
    phase_ = WebPhase::Open;
    // Each queued frame is its own message; a callback cannot run in between (none is made here).
    while (!sendQueue_.empty() && phase_ == WebPhase::Open) {
        mg_net_ws_send(socket_, sendQueue_.front().bytes.data(), sendQueue_.front().bytes.size());
        sendQueue_.pop_front();
    }
}

void CSockClientImpl::OnClosed(int code) {
    // The browser has forgotten the socket; only a connection that was open was closed by the peer.
    BySocket().erase(socket_);
    socket_ = 0;
    const bool wasOpen = phase_ == WebPhase::Open;
    // Only the normal close says the request was done; 1011 (and any other code) says it was not.
    constexpr int kCloseNormal = 1000;
    if (wasOpen && owner_) {
        if (code == kCloseNormal)
            owner_->OnDisconnect(); // may disconnect (the client's usual answer)
        else
            owner_->OnFailed();
    }
    if (!Alive().count(this)) return;
    LeaveFlight();
    if (!wasOpen) sendQueue_.clear(); // refused: what waited can never go
}

#pragma once
// The transport's worker: one thread per client, a non-blocking IPv4 TCP socket, a connect request, a
// queue of outgoing buffers and a receive loop polled about a thousand times a second. A TLS address
// puts a verified TLS session on the socket: nothing is sent or received until its handshake is done.
#include "online/EventFlg.h"
#include "online/LockUtil.h"
#ifndef __EMSCRIPTEN__
#include "online/TlsSession.h"
#endif

#include <netinet/in.h>

#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CSockClientBase;
struct ServerAddress;

class CSockClientImpl {
public:
    static constexpr size_t kReceiveBufferSize = 1024;

    CSockClientImpl() = default;
    ~CSockClientImpl();
    CSockClientImpl(const CSockClientImpl&) = delete;
    CSockClientImpl& operator=(const CSockClientImpl&) = delete;

    // Starts the worker and returns once it has its socket.
    void Create(CSockClientBase* owner);
    // Records the request; the worker connects on its next tick.
    void Connect(const ServerAddress& address);
    // Queues a copy of the bytes; nothing when there is no socket.
    void Send(const void* data, size_t length);
    void Disconnect();
    // Closes the socket and forgets the owner. Once it returns, no callback is running or will follow.
    void DisconnectCore();
    // Closes, stops and joins the worker. Never call it on the worker itself.
    void Destroy();

    bool IsClosed();
    static int ConnectionsInFlight();

private:
    struct QueuedBuffer {
        std::vector<uint8_t> bytes;
        size_t written = 0;
    };

    void ThreadMain();
    void ThreadMainCore();
    // Starts the connection, once per request; false when the host does not resolve.
    bool StartConnect();
    void FlushQueue();
    // Under lock_: true once bytes may move (at once for plain TCP; for TLS once the handshake is done).
    bool SecureReady();
    // Under lock_: send and recv through the TLS session when there is one (errno as for the calls).
    ssize_t WriteSome(const uint8_t* data, size_t length);
    ssize_t ReadSome(uint8_t* data, size_t length);
    // Under lock_: the connection stops counting as in flight.
    void LeaveFlight();

    CSockClientBase* owner_ = nullptr;
    std::thread worker_;
    CEventFlg started_;
    CEventFlg stop_;
    CEventFlg sendPending_;
    CEventFlg connectPending_;
    // Recursive: the callbacks run under it and may call Send and Disconnect on this client.
    CLockUtil lock_{true};
    int socket_ = 0;
    sockaddr_in address_{};
    uint8_t receiveBuffer_[kReceiveBufferSize] = {};
    std::deque<QueuedBuffer> sendQueue_;
    std::string host_;
    int port_ = 0;
    bool destroyed_ = false;
    bool connectCalled_ = false; // sending before connect() would fail the socket and drop the queue
    bool inFlight_ = false;      // counted in ConnectionsInFlight: from Connect until the socket closes
    bool received_ = false;      // the peer sent something: a reset from now on ends a request

#ifndef __EMSCRIPTEN__
    bool tls_ = false;
    std::string extraTrustFile_;
    std::unique_ptr<CTlsSession> session_;
    bool secureFailed_ = false; // the TLS connection was refused: the socket stays silent until closed
#endif

#ifdef __EMSCRIPTEN__
public:
    // The web build (SockClientImpl.web.cpp) has no worker: the page's event loop hands over the
    // browser socket's events (open, a message, closed), between frames.
    static void OnBrowserEvent(int socket, int kind, const uint8_t* data, size_t length);

private:
    enum class WebPhase { Unconnected, Connecting, Open, Closed };
    void OnOpened();
    // code: the WebSocket close code (1006 when the connection just went).
    void OnClosed(int code);
    WebPhase phase_ = WebPhase::Unconnected;
#endif
};

#pragma once
// An abstract TCP client. Its worker thread delivers received bytes through Recv, the peer's orderly
// close through OnDisconnect and its abortive one (a reset once the connection was up) through
// OnFailed; they run on the worker and may call Send and Disconnect.
#include <cstddef>
#include <memory>

class CSockClientImpl;
struct ServerAddress;

class CSockClientBase {
public:
    CSockClientBase();
    virtual ~CSockClientBase();
    CSockClientBase(const CSockClientBase&) = delete;
    CSockClientBase& operator=(const CSockClientBase&) = delete;

    // Starts the worker; returns when it runs and has its socket.
    virtual void Create();
    // Stops and joins the worker. Never on the worker itself (from inside a callback).
    virtual void Destroy();
    virtual void Disconnect();
    virtual void OnDisconnect() = 0;
    virtual void OnFailed() { OnDisconnect(); }
    virtual void Send(const void* data, size_t length);
    virtual void Recv(const void* data, size_t length) = 0;
    void Connect(const char* host, int port);
    void Connect(const ServerAddress& address);
    // True once disconnected (or before the socket exists).
    bool IsClosed() const;
    // Connections asked for and not yet closed, over every client of the process: the headless
    // runner holds its frames while a request is in flight, so game-time time-outs see real latency.
    static int ConnectionsInFlight();

private:
    std::unique_ptr<CSockClientImpl> impl_;
};

#pragma once
// One of the game server's loops: one thread, one epoll loop over its listener and its connections,
// with store workers of its own (see GameServer.h for how several share the port). Each connection
// gets the accept packet, sends one request, gets its answer and is closed. A slow or noisy client
// cannot hold a slot: a frame must be whole within a deadline of its first byte, a few frames with a
// bad CRC close the connection, and when the table (or one address's share) is full the oldest idle or
// slowest connection makes room for the newcomer. Requests that use the database go to the store
// workers; the loop answers when they are done, or closes unanswered (the protocol's failure answer)
// when the database takes longer than the configured time-out.
#include "server/AccessLog.h"
#include "server/ConnectionQuota.h"
#include "server/HealthCheck.h"
#include "server/HttpFileServer.h"
#include "server/ListeningSocket.h"
#include "server/RequestHandler.h"
#include "server/ServerConfig.h"
#include "server/ServerConnection.h"
#include "server/ServerMetrics.h"
#include "server/StoreWorkers.h"
#include "server/TrustedProxies.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The stores' settings for config: its database, durability and statement time-out.
StoreOptions GameStoreOptions(const ServerConfig& config);

class GameLoop {
public:
    explicit GameLoop(const ServerConfig& config);
    ~GameLoop();
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    // Opens the database (one connection per worker) and starts listening. The port is known after this
    // (config port 0: any).
    bool Start(std::string& error);
    int Port() const { return socket_.Port(); }
    // Serves until RequestStop, then closes every connection and the database.
    void Run();
    // Safe from any thread and from a signal handler.
    void RequestStop();
    // Takes over a connection that the HTTP side switched to WebSocket: from then on it is served as a
    // game connection whose byte stream runs in binary messages. Safe from any thread after Start.
    void AdoptWebSocket(HttpHandover handover);

    size_t ConnectionCount() const { return connectionCount_.load(); }
    // Counts into metrics (which must outlive this loop; other loops may count into it too); set
    // before Start.
    void SetMetrics(ServerMetrics* metrics);
    uint64_t ServedCount() const { return served_.load(); }
    // The requests that timed out or failed lately; safe from any thread.
    void SumFailures(uint64_t& timedOut, uint64_t& failed) const { failures_.Sum(timedOut, failed); }

private:
    void AcceptAll();
    // Takes a new connection into the table and the epoll set, reading.
    ServerConnection& AddConnection(std::unique_ptr<ServerConnection> connection);
    // Closes the connection that gives way to a newcomer from address, if one must; except is a
    // connection already in the table that is the newcomer itself. An empty address counts in the
    // total only (a proxied connection whose client is not named yet).
    void MakeRoomFor(const std::string& address, int except = -1);
    void OnReadable(ServerConnection& connection);
    void OnGameBytes(ServerConnection& connection, const uint8_t* data, size_t length);
    // A trusted proxy's connection, before its client is known; false when it was closed.
    bool OnProxyBytes(ServerConnection& connection, const uint8_t* data, size_t length);
    static bool TooManyBadFrames(ServerConnection& connection);
    void OnBody(ServerConnection& connection, const uint8_t* body, size_t length);
    void Answer(ServerConnection& connection, const RequestResult& result);
    void DeliverDone();
    // Writes pending output and moves the connection on; false when it was closed.
    bool Pump(ServerConnection& connection);
    // After the answer on the game port: whether the peer has sent nothing more. Our close then ends in
    // order (a FIN after the answer) at once; unread bytes would turn it into a reset, so a peer that
    // sent more is waited for as before.
    bool NothingMoreToRead(ServerConnection& connection);
    void UpdateInterest(ServerConnection& connection);
    void CloseConnection(int fd);
    // Ends a connection with a reset instead of the orderly close: on the game port that says the
    // request was not done (a commit is the only thing that ends in order after a write).
    void AbortConnection(int fd);
    void SweepIdle();
    void LogRequest(const ServerConnection& connection, const std::string& summary);
    void Count(const char* name, const std::string& labels);
    // The WebSocket side (GameLoopWebSocket.cpp).
    void TakeAdopted();
    void OnWebSocketBytes(ServerConnection& connection, const uint8_t* data, size_t length);
    // Sends our close with code and stops serving the connection; the peer's close ends it.
    void EndWebSocket(ServerConnection& connection, uint16_t code);

    ServerConfig config_;
    AccessLog log_;
    ServerMetrics* metrics_ = nullptr;
    TrustedProxies proxies_;
    ConnectionQuota quota_;
    StoreWorkers workers_;
    FailureCounts failures_;
    // Serves the requests that need no database, on the loop itself.
    RequestHandler localHandler_;
    // Database jobs in flight, by ticket, to the connection waiting for each.
    std::map<uint64_t, int> waiting_;
    uint64_t nextTicket_ = 1;
    ListeningSocket socket_;
    std::map<int, std::unique_ptr<ServerConnection>> connections_;
    std::atomic<size_t> connectionCount_{0};
    std::atomic<uint64_t> served_{0};
    std::vector<uint8_t> acceptFrame_;
    uint32_t serial_ = 0; // of the last connection accepted
    // Connections handed over by the HTTP side, waiting for this loop; adoptEvent_ wakes it.
    std::mutex adoptMutex_;
    std::vector<HttpHandover> adopted_;
    int adoptEvent_ = -1;
};

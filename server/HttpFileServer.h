#pragma once
// The server's HTTP side: plain GET of files below one directory, for the ad-mediation file
// ("/fernwild/ad_info/") and the app list with its icons ("/fernwild/app_info/"). A second listener
// beside GameServer in the same process, on its own port and its own loop thread; one epoll loop over
// the listener and every connection, keep-alive with an idle time-out.
//
// No client can make it hold more than a little: a connection whose unsent replies pass a small cap is
// not read (nor its buffered requests parsed) until they drain, its unparsed input is capped too, and
// a connection on which nothing moved for the idle time-out (no byte read, none taken by the peer) is
// closed. Files are streamed from the page cache, never read into memory. A request must arrive whole within
// a deadline from its first byte. Connections are limited per client address and in total; when a limit is
// reached the oldest idle or slowest connection makes room (ConnectionQuota).
#include "server/AccessLog.h"
#include "server/ConnectionQuota.h"
#include "server/HttpContent.h"
#include "server/HttpOutput.h"
#include "server/HttpRequest.h"
#include "server/ListeningSocket.h"
#include "server/ServerMetrics.h"
#include "server/TrustedProxies.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct HttpLimits {
    int maxConnections = 256;
    int maxConnectionsPerAddress = 128;
    int idleTimeoutSeconds = 10;
    int requestDeadlineSeconds = 5;
    size_t maxPendingOutput = 256 * 1024; // unsent bytes above which the connection is not read
    // The kernel's send buffer per connection (SO_SNDBUF); 0: the kernel sizes it (on the loopback,
    // megabytes: a test that wants a slow reader's reply to wait on us sets a small one).
    int socketSendBuffer = 0;
};

// A connection that leaves the HTTP side after a protocol switch: its socket, its client address, the
// bytes still to send it (the switch answer last) and what it sent after its request head.
struct HttpHandover {
    int fd = -1;
    std::string address;
    std::string output;
    std::string input;
};

class HttpFileServer {
public:
    HttpFileServer(std::string host, int port, std::string rootDirectory, HttpLimits limits = {});
    ~HttpFileServer();
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    // Checks the directory and starts listening; the port is known after this (0: any free one).
    bool Start(std::string& error);
    int Port() const { return socket_.Port(); }
    // Serves until RequestStop.
    void Run();
    // Safe from any thread and from a signal handler.
    void RequestStop();

    uint64_t ServedCount() const { return served_.load(); }
    size_t OpenConnections() const { return open_.load(); }
    // The most bytes all connections held at once (input and unsent output): for tests.
    size_t PeakBufferedBytes() const { return peakBuffered_.load(); }
    // Also serves the web game's page from this directory (see HttpContent).
    void SetWebDirectory(std::string directory) { content_.SetWebRoot(std::move(directory)); }
    void SetQuiet(bool quiet) { log_.SetQuiet(quiet); }
    void SetLogFormat(LogFormat format) { log_.SetFormat(format); }
    // Counts into metrics (which must outlive this server); set before Run.
    void SetMetrics(ServerMetrics* metrics);
    // Proxies whose X-Forwarded-For names the client; set before Run.
    void SetTrustedProxies(TrustedProxies proxies) { proxies_ = std::move(proxies); }
    // Shares the port with other server processes (SO_REUSEPORT); set before Start.
    void SetReusePort(bool on) { socket_.SetReusePort(on); }
    // Answers GET and HEAD of one fixed path (query ignored) from a function instead of a file; the
    // function runs on this server's loop thread. Set before Run.
    void SetRoute(std::string path, std::function<HttpReply()> answer) {
        routePath_ = std::move(path);
        route_ = std::move(answer);
    }

    // The same for a path only clients on the loopback may read (metrics); others get 404. The
    // connection's client address decides, so a trusted proxy's forwarded address counts.
    void SetLocalRoute(std::string path, std::function<HttpReply()> answer) {
        localRoutePath_ = std::move(path);
        localRoute_ = std::move(answer);
    }

    // Answers GET of one fixed path (query ignored) that asks for a protocol switch: decide words the
    // answer; after a 101 the connection leaves this server for take, which owns it from then on.
    // Both run on this server's loop thread. Set before Run.
    void SetUpgrade(std::string path, std::function<HttpReply(const HttpRequest&)> decide,
                    std::function<void(HttpHandover)> take) {
        upgradePath_ = std::move(path);
        upgradeDecide_ = std::move(decide);
        upgradeTake_ = std::move(take);
    }

private:
    using Clock = std::chrono::steady_clock;
    // A reply's log line, written once its last byte is sent (or the connection ends).
    struct PendingLog {
        uint64_t start = 0, end = 0; // its bytes in the connection's output
        Clock::time_point started;   // the request's first byte
        AccessEntry entry;
    };
    struct Connection {
        int fd = -1;
        uint32_t serial = 0; // EpollKey
        std::string peer;    // the socket's
        // Who the client is: the socket's peer, or the address a trusted proxy names in the last
        // request. Limits, the log and the metrics' loopback check all read this one field.
        std::string address;
        std::deque<PendingLog> logs;
        std::string in;
        HttpOutput out;
        uint64_t delivered = 0;       // of out's bytes, those the peer has acknowledged
        bool closeAfterWrite = false; // a reply said "Connection: close"
        bool peerDone = false;        // the peer sent its FIN
        bool lingering = false;       // all sent and our side shut: reading until the peer's FIN
        Clock::time_point lingerUntil;
        Clock::time_point lastActive;
        Clock::time_point requestStarted; // first byte of the request in `in`
        Clock::time_point lastDrained;    // last moment with no unsent output
        uint64_t Pending() const { return out.Pending(); }
    };

    void AcceptAll();
    void MakeRoomFor(const std::string& address);
    void OnReadable(Connection& connection);
    // Reads, parses, answers and writes as far as the socket and the caps allow.
    void Service(Connection& connection);
    // Answers complete requests while the output is under its cap; true when it answered any.
    bool HandleInput(Connection& connection);
    void Queue(Connection& connection, const HttpReply& reply, bool headOnly, bool close,
               const HttpRequest* request, Clock::time_point started);
    // Logs and counts the replies sent whole; closing: all the rest too, with what was sent of them.
    void FinishLogs(Connection& connection, bool closing);
    void Refused(const char* reason);
    void Evicted(const char* reason);
    // Answers a request for the upgrade path; true when the connection was handed over.
    bool Upgrade(Connection& connection, const HttpRequest& request, Clock::time_point started);
    // Writes what the socket takes; false when the connection was closed.
    bool Send(Connection& connection);
    bool WantsInput(const Connection& connection) const;
    void Linger(Connection& connection);
    void UpdateInterest(Connection& connection);
    void CloseConnection(int fd);
    void SweepIdle();
    // Notes when the peer has taken more of what the kernel holds for it: reading, however slowly, is
    // progress.
    void NoteDelivery(Connection& connection, Clock::time_point now);
    void NoteBuffered();

    std::string host_;
    int requestedPort_;
    HttpContent content_;
    HttpLimits limits_;
    ConnectionQuota quota_;
    ListeningSocket socket_;
    AccessLog log_;
    ServerMetrics* metrics_ = nullptr;
    std::string localRoutePath_;
    std::function<HttpReply()> localRoute_;
    TrustedProxies proxies_;
    std::string routePath_;
    std::function<HttpReply()> route_;
    std::string upgradePath_;
    std::function<HttpReply(const HttpRequest&)> upgradeDecide_;
    std::function<void(HttpHandover)> upgradeTake_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    std::atomic<uint64_t> served_{0};
    std::atomic<size_t> open_{0};
    std::atomic<size_t> peakBuffered_{0};
    uint32_t serial_ = 0; // of the last connection accepted
};

/*
 * One epoll loop carries each connection from accept to close. OnReadable gathers bytes; Service
 * then alternates HandleInput, which parses requests and queues replies, with Send until neither
 * gets further, and UpdateInterest tells epoll what to wait for next. A connection ends by
 * closing, after a linger where our side ends it following a reply, or by being handed over on a
 * protocol switch. Closing and handing over destroy the Connection, so callers look the descriptor
 * up again, or heed a false from Send, before they touch it.
 */
#include "server/HttpFileServer.h"

#include "server/EpollKey.h"
#include "server/HttpRequest.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {
// A text comparison: the whole IPv4 loopback block counts, not one address of it.
bool IsLoopback(const std::string& address) {
    return address.compare(0, 4, "127.") == 0 || address == "::1";
}

// headerLines must end in CRLF, as Queue copies them into the head unchanged.
HttpReply PlainReply(int status, const std::string& text, std::string headerLines = {}) {
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = text + "\n";
    reply.headerLines = std::move(headerLines);
    return reply;
}

// Also bounds how long a quiet server goes between two runs of SweepIdle.
constexpr int kEpollTimeoutMs = 250;
constexpr size_t kReadChunk = 16 * 1024;
// After our last reply on a closing connection, how long we keep reading (and dropping) what the
// peer still sends: closing with unread input would reset the connection and cut the reply.
constexpr std::chrono::seconds kLingerTime(2);
// Unparsed input held per connection: a few request heads.
constexpr size_t kMaxInput = HttpRequest::kMaxHeadBytes * 4;

const char* Reason(int status) {
    switch (status) {
    case 101:
        return "Switching Protocols";
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 403:
        return "Forbidden";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 426:
        return "Upgrade Required";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}
} // namespace

HttpFileServer::HttpFileServer(std::string host, int port, std::string rootDirectory, HttpLimits limits)
    : host_(std::move(host)), requestedPort_(port), content_(std::move(rootDirectory)), limits_(limits),
      quota_(static_cast<size_t>(limits.maxConnections),
             static_cast<size_t>(limits.maxConnectionsPerAddress)) {}

HttpFileServer::~HttpFileServer() {
    // Run empties the map before it returns from its loop, so no descriptor is closed a second
    // time here.
    for (auto& [fd, connection] : connections_) close(fd);
    connections_.clear();
}

bool HttpFileServer::Start(std::string& error) {
    struct stat info {};
    // Checked before the port is opened: with the folder missing, the server would start and
    // answer 404 for every content file.
    if (stat(content_.Root().c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "content directory " + content_.Root() + " does not exist";
        return false;
    }
    return socket_.Open(host_, requestedPort_, 128, "HTTP ", error);
}

void HttpFileServer::RequestStop() {
    socket_.RequestStop();
}

void HttpFileServer::Run() {
    if (!socket_.IsOpen()) return;
    std::vector<epoll_event> events(64);
    for (;;) {
        const int n =
            epoll_wait(socket_.Epoll(), events.data(), static_cast<int>(events.size()), kEpollTimeoutMs);
        // An interrupted wait leaves n at -1, so the event loop below runs zero times and the
        // sweep still takes place.
        if (n < 0 && errno != EINTR) break;
        bool stop = false;
        for (int i = 0; i < n; ++i) {
            const uint64_t key = events[static_cast<size_t>(i)].data.u64;
            const int fd = EpollKey::Fd(key);
            const uint32_t what = events[static_cast<size_t>(i)].events;
            if (fd == socket_.StopEvent()) {
                // Only noted here: the other events of this batch are still served before the loop
                // ends.
                stop = true;
                continue;
            }
            if (fd == socket_.Listener()) {
                AcceptAll();
                continue;
            }
            auto it = connections_.find(fd);
            // A descriptor number can be reused within one batch: 7 is closed, AcceptAll gets 7
            // for a new client, and an event for the old 7 is still in the list. The serial in the
            // key tells the two apart.
            if (it == connections_.end() || it->second->serial != EpollKey::Serial(key))
                continue; // for a connection closed earlier in this batch
            Connection& connection = *it->second;
            // A lingering connection reads to the peer's FIN first, so nothing unread makes a reset.
            if ((what & EPOLLERR) || ((what & EPOLLHUP) && !connection.lingering)) {
                CloseConnection(fd);
                continue;
            }
            if (what & (EPOLLIN | EPOLLHUP)) {
                OnReadable(connection);
                // OnReadable may have closed the connection or handed it over, and the reference
                // would then dangle.
                if (!connections_.count(fd)) continue;
            }
            if (what & EPOLLOUT) Service(connection);
        }
        // Measured before the sweep, so that buffers about to be freed still count towards the
        // peak.
        NoteBuffered();
        if (stop) break;
        SweepIdle();
    }
    for (auto& [fd, connection] : connections_) close(fd);
    connections_.clear();
}

void HttpFileServer::AcceptAll() {
    for (;;) {
        std::string text;
        const int fd = socket_.Accept(text);
        if (fd < 0) return;
        // A trusted proxy's connection counts for the client its requests name, once they do.
        MakeRoomFor(proxies_.Contains(text) ? std::string() : text);
        // Zero leaves the system's own buffer size in place.
        if (limits_.socketSendBuffer > 0)
            setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &limits_.socketSendBuffer, sizeof limits_.socketSendBuffer);
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->peer = text;
        // Only a first value: HandleInput works the client out again for each request from the
        // peer and its forwarding header.
        connection->address = text;
        connection->serial = ++serial_;
        connection->lastActive = connection->lastDrained = Clock::now();
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = EpollKey::Make(fd, connection->serial);
        epoll_ctl(socket_.Epoll(), EPOLL_CTL_ADD, fd, &event);
        connections_[fd] = std::move(connection);
        open_ = connections_.size();
    }
}

// Called before the new connection enters the map, so the newcomer can never be picked as its own
// victim.
void HttpFileServer::MakeRoomFor(const std::string& address) {
    // Idle keep-alive connections go first, then those still sending their request (the slowest
    // first), and only then those being answered.
    std::vector<ConnectionQuota::Holder> holders;
    holders.reserve(connections_.size());
    for (const auto& [fd, c] : connections_) {
        // The number is the rank in that order, and the time is when the connection entered its
        // state or last moved. A lingering connection ranks with the idle ones, as its reply has
        // already left.
        if (c->lingering)
            holders.push_back({fd, &c->address, 0, c->lastActive});
        else if (c->Pending() > 0)
            holders.push_back({fd, &c->address, 2, c->lastDrained});
        else if (!c->in.empty())
            holders.push_back({fd, &c->address, 1, c->requestStarted});
        else
            holders.push_back({fd, &c->address, 0, c->lastActive});
    }
    const int victim = quota_.VictimFor(address, holders);
    if (victim < 0) return;
    // The message reads the victim's address from the map, so it has to come before the close.
    if (!log_.Quiet())
        std::fprintf(stderr, "marrowgate-server: HTTP full; dropped a connection of %s for %s\n",
                     connections_[victim]->address.c_str(),
                     address.empty() ? "a proxied client" : address.c_str());
    Evicted("full");
    CloseConnection(victim);
}

void HttpFileServer::OnReadable(Connection& connection) {
    const int fd = connection.fd;
    char buffer[kReadChunk];
    if (connection.lingering) {
        // The bytes are read only to empty the socket; they are neither kept nor parsed, and they
        // do not extend the linger.
        for (;;) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            CloseConnection(fd); // the peer's FIN (or an error): nothing can be cut any more
            return;
        }
    }
    // Checked before each read, so the input may pass its cap by up to one chunk. Once the loop
    // stops, further bytes wait in the kernel and TCP slows the sender down.
    while (WantsInput(connection)) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            // Set only for the first bytes of a request. A client that drips its head keeps moving
            // lastActive but not this time, so the request deadline still catches it.
            if (connection.in.empty()) connection.requestStarted = Clock::now();
            connection.in.append(buffer, static_cast<size_t>(n));
            connection.lastActive = Clock::now();
            continue;
        }
        if (n == 0) {
            // The peer is done sending; answer what it asked, then close.
            connection.peerDone = true;
            // Requests already buffered are still answered by the Service call below, which closes
            // once the output is gone.
            break;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        if (errno == EINTR) continue;
        CloseConnection(fd);
        return;
    }
    Service(connection);
}

// OnReadable and UpdateInterest must share this rule: if epoll reported input that nobody reads,
// the loop would wake again and again without progress.
bool HttpFileServer::WantsInput(const Connection& connection) const {
    if (connection.lingering) return true;
    return !connection.peerDone && !connection.closeAfterWrite && connection.in.size() < kMaxInput &&
           connection.Pending() <= limits_.maxPendingOutput;
}

void HttpFileServer::Service(Connection& connection) {
    const int fd = connection.fd;
    for (;;) {
        const bool answered = HandleInput(connection);
        // Upgrade has erased the connection from the map, so the reference must not be used again,
        // not even to send.
        if (!connections_.count(fd)) return; // handed over
        const bool hadOutput = !connection.out.Empty();
        if (!Send(connection)) return;
        // Drained: a request that waited for that (a protocol switch) may go now.
        if (hadOutput && connection.out.Empty() && !connection.in.empty()) continue;
        // Either there is no complete request to answer or the socket takes no more for now; in
        // both cases only a new event can help.
        if (!answered || connection.Pending() > 0) break;
    }
    // The peer has sent its FIN, so no unread bytes can turn our close into a reset and no linger
    // is needed. Half a request left in the input is dropped.
    if (connection.Pending() == 0 && connection.peerDone) {
        CloseConnection(fd);
        return;
    }
    if (connection.Pending() == 0 && connection.closeAfterWrite && !connection.lingering) Linger(connection);
    UpdateInterest(connection);
}

void HttpFileServer::Linger(Connection& connection) {
    // Our FIN goes after the reply; the peer's bytes still in flight are read and dropped until its FIN.
    shutdown(connection.fd, SHUT_WR);
    connection.lingering = true;
    // Without this, leftover bytes could count as a request still being sent.
    connection.in.clear();
    connection.lastActive = Clock::now();
    // The shorter limit wins: an idle time-out of 1 second gives a linger of 1 second, one of 30
    // seconds gives 2. SweepIdle enforces it.
    connection.lingerUntil =
        Clock::now() +
        std::min<Clock::duration>(kLingerTime, std::chrono::seconds(limits_.idleTimeoutSeconds));
}

bool HttpFileServer::HandleInput(Connection& connection) {
    // A reply that closes the connection ends the loop: later pipelined requests are not read.
    bool answered = false;
    // The output limit stops a client that sends many requests but does not read the replies;
    // Service comes back here once the output has drained.
    while (!connection.in.empty() && !connection.closeAfterWrite &&
           connection.Pending() <= limits_.maxPendingOutput) {
        HttpRequest request;
        size_t consumed = 0;
        const HttpRequest::Parse result = HttpRequest::ParseHead(connection.in, request, consumed);
        // A head longer than kMaxHeadBytes is TooLarge long before the input reaches its cap.
        if (result == HttpRequest::Parse::Incomplete) break;
        answered = true;
        const Clock::time_point started = connection.requestStarted;
        if (result == HttpRequest::Parse::TooLarge) {
            // The end of this request is unknown, so nothing behind it can be parsed; the input is
            // dropped and the connection closes after the reply.
            connection.in.clear();
            Refused("head_too_large");
            Queue(connection, PlainReply(431, "request head too large"), false, true, nullptr, started);
            break;
        }
        // Bodies are not read. Left in the input, one would be taken for the next request's head,
        // so such a request ends the connection as well.
        if (result == HttpRequest::Parse::Bad || request.hasBody) {
            connection.in.clear();
            Refused("bad_request");
            Queue(connection, PlainReply(400, "bad request"), false, true,
                  result == HttpRequest::Parse::Bad ? nullptr : &request, started);
            break;
        }
        const std::string path = request.target.substr(0, request.target.find('?'));
        const bool upgrade = upgradeDecide_ && path == upgradePath_;
        // A switch hands over only bytes: it waits until the replies before it are sent.
        if (upgrade && !connection.out.Empty()) {
            // The request stays in the input, since it is erased only further down, and will be
            // parsed again. Service returns to it when the output is empty, at once or after a
            // later EPOLLOUT.
            answered = false;
            break;
        }
        connection.in.erase(0, consumed);
        // The next pipelined request gets its own clock; otherwise the time spent on this one
        // would count against its deadline and its logged duration.
        if (!connection.in.empty()) connection.requestStarted = Clock::now();
        // Behind a proxy that keeps its connections open, each request may be another client's.
        connection.address = proxies_.ClientAddress(connection.peer, request.JoinedHeader("x-forwarded-for"));
        const bool close = !request.keepAlive;
        const bool head = request.method == "HEAD";
        // Tested before the switch, so the upgrade path too accepts only GET and HEAD.
        if (request.method != "GET" && !head) {
            Refused("method");
            Queue(connection, PlainReply(405, "only GET", "Allow: GET, HEAD\r\n"), false, close, &request,
                  started);
        } else if (upgrade) {
            ++served_;
            // The Connection object no longer exists at this point, so the method has to return
            // without reading any of it.
            if (Upgrade(connection, request, started)) return true; // the connection is no longer ours
            // The refusal has set closeAfterWrite, which ends the loop.
            continue;
        } else {
            // The fixed routes win over files of the same path. The local route answers other
            // clients with the same 404 text that Get gives for an absent file.
            HttpReply reply;
            if (route_ && path == routePath_)
                reply = route_();
            else if (localRoute_ && path == localRoutePath_)
                reply = IsLoopback(connection.address) || proxies_.Contains(connection.address)
                            ? localRoute_()
                            : PlainReply(404, "not found");
            else
                reply = content_.Get(request.target, request.acceptsGzip);
            // The order matters: a 304 has dropped its file, so AnswerRange leaves it alone and a
            // current copy is never answered with a part. Replies without a file pass through both
            // unchanged.
            HttpContent::AnswerConditional(request, reply);
            HttpContent::AnswerRange(request, reply);
            Queue(connection, reply, head, close, &request, started);
        }
        ++served_;
    }
    return answered;
}

void HttpFileServer::Refused(const char* reason) {
    if (metrics_)
        metrics_->Count("marrowgate_refusals_total", std::string("port=\"http\",reason=\"") + reason + "\"");
}

// Each entry knows where its reply starts and ends in the connection's output stream, and replies
// leave in the order they were queued, so only the front entry needs checking. With closing set,
// the replies that were cut short are logged too.
void HttpFileServer::FinishLogs(Connection& connection, bool closing) {
    const uint64_t sent = connection.out.TotalSent();
    while (!connection.logs.empty() && (closing || connection.logs.front().end <= sent)) {
        PendingLog& pending = connection.logs.front();
        // Counts only what left of this reply. For a reply from 1000 to 1500, a close after 1200
        // sent bytes logs 200, and a close after 800 logs 0.
        pending.entry.bytes = std::min(sent, pending.end) - std::min(sent, pending.start);
        pending.entry.durationMs =
            std::chrono::duration<double, std::milli>(Clock::now() - pending.started).count();
        log_.Write(pending.entry);
        if (metrics_) {
            const std::string kind = std::string("kind=\"") + pending.entry.kind + "\"";
            metrics_->Count("marrowgate_requests_total",
                            kind + ",result=\"" + std::to_string(pending.entry.status) + "\"");
            // The log keeps milliseconds, while the metric is in seconds.
            metrics_->Observe("marrowgate_request_duration_seconds", kind, pending.entry.durationMs / 1000);
        }
        connection.logs.pop_front();
    }
}

void HttpFileServer::Evicted(const char* reason) {
    if (metrics_)
        metrics_->Count("marrowgate_evictions_total", std::string("port=\"http\",reason=\"") + reason + "\"");
}

void HttpFileServer::SetMetrics(ServerMetrics* metrics) {
    metrics_ = metrics;
    // The gauge's callback holds this, so the metrics must not be asked for gauges once the server
    // is gone.
    if (metrics_)
        metrics_->AddGauge("marrowgate_open_connections", "port=\"http\"",
                           [this] { return static_cast<double>(open_.load()); });
}

void HttpFileServer::Queue(Connection& connection, const HttpReply& reply, bool headOnly, bool close,
                           const HttpRequest* request, Clock::time_point started) {
    PendingLog pending;
    // Taken before the head is appended, so the logged bytes include the head as well as the body.
    pending.start = connection.out.TotalQueued();
    pending.started = started;
    pending.entry.client = connection.address;
    pending.entry.method = request ? request->method : "-";
    // The query is left out of the log.
    pending.entry.path = request ? request->target.substr(0, request->target.find('?')) : "-";
    pending.entry.status = reply.status;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
    // A 304 stands for the 200 the client has: no body, and no length or type of its own.
    if (reply.status != 304) {
        head += "Content-Type: " + reply.contentType + "\r\n";
        // HEAD gets the length that a GET would, although no body follows.
        head += "Content-Length: " + std::to_string(reply.BodyLength()) + "\r\n";
    }
    if (!reply.contentEncoding.empty()) head += "Content-Encoding: " + reply.contentEncoding + "\r\n";
    head += "Cache-Control: " + reply.cacheControl + "\r\n";
    if (!reply.etag.empty()) head += "ETag: " + reply.etag + "\r\n";
    if (!reply.lastModified.empty()) head += "Last-Modified: " + reply.lastModified + "\r\n";
    head += reply.headerLines;
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    // Restarts the clock of a connection that had nothing to send, so MakeRoomFor does not take it
    // for one stuck since its previous reply. It must come before Append, which makes the output
    // pending.
    if (connection.Pending() == 0) connection.lastDrained = Clock::now();
    connection.out.Append(head);
    // Only the part's bytes are queued for a 206, which matches the length BodyLength put in the
    // head.
    if (!headOnly && reply.status != 304) {
        if (reply.file && reply.range.kind == ByteRange::Kind::Part)
            connection.out.AppendFile(reply.file, reply.range.first, reply.range.Length());
        else if (reply.file)
            connection.out.AppendFile(reply.file);
        else
            connection.out.Append(reply.body);
    }
    if (close) connection.closeAfterWrite = true;
    // Taken after head and body, because FinishLogs treats the reply as complete once this many
    // bytes are sent.
    pending.end = connection.out.TotalQueued();
    connection.logs.push_back(std::move(pending));
}

bool HttpFileServer::Upgrade(Connection& connection, const HttpRequest& request, Clock::time_point started) {
    const HttpReply answer = upgradeDecide_(request);
    // Any other status is an ordinary reply that closes the connection, so whatever the client
    // sent behind the handshake is dropped.
    if (answer.status != 101) {
        connection.in.clear();
        Refused("websocket_handshake");
        Queue(connection, answer, false, true, &request, started);
        return false;
    }
    // Logged at once instead of through the connection's queue, which disappears with the
    // connection.
    AccessEntry entry;
    entry.client = connection.address;
    entry.method = request.method;
    entry.path = upgradePath_;
    entry.status = 101;
    entry.durationMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    log_.Write(entry);
    if (metrics_) metrics_->Count("marrowgate_requests_total", "kind=\"http\",result=\"101\"");
    HttpHandover handover;
    handover.fd = connection.fd;
    handover.address = connection.address;
    // The 101 head is not sent here but travels with the socket, so the new owner has to send it
    // before any bytes of its own.
    handover.output =
        connection.out.TakeBytes() + "HTTP/1.1 101 " + Reason(101) + "\r\n" + answer.headerLines + "\r\n";
    // The request itself is already erased; what remains are bytes the client sent early, which
    // belong to the new protocol.
    handover.input = std::move(connection.in);
    // The descriptor leaves this epoll set and the map before the new owner gets it, so no event
    // here can reach a socket that others now use. From the erase on, only the copy in handover is
    // valid.
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_DEL, connection.fd, nullptr);
    connections_.erase(handover.fd); // the socket stays open: it is take's now
    open_ = connections_.size();
    upgradeTake_(std::move(handover));
    return true;
}

bool HttpFileServer::Send(Connection& connection) {
    const uint64_t before = connection.out.TotalSent();
    const HttpOutput::Result result = connection.out.Send(connection.fd);
    if (result == HttpOutput::Result::Broken) {
        CloseConnection(connection.fd);
        return false;
    }
    const auto now = Clock::now();
    // Only bytes that moved count as activity; a send that got nowhere must not keep a stalled
    // connection alive.
    if (connection.out.TotalSent() != before) {
        connection.lastActive = now;
        FinishLogs(connection, false);
    }
    if (connection.out.Empty()) connection.lastDrained = now;
    return true;
}

void HttpFileServer::UpdateInterest(Connection& connection) {
    epoll_event event{};
    // A socket is writable nearly all the time, so EPOLLOUT is asked for only while output waits;
    // otherwise the loop would spin.
    event.events = (WantsInput(connection) ? EPOLLIN : 0u) | (connection.Pending() > 0 ? EPOLLOUT : 0u);
    event.data.u64 = EpollKey::Make(connection.fd, connection.serial);
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_MOD, connection.fd, &event);
}

void HttpFileServer::CloseConnection(int fd) {
    // Comes first, because the entries of unfinished replies live in the connection that is erased
    // below.
    if (auto it = connections_.find(fd); it != connections_.end()) FinishLogs(*it->second, true);
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    connections_.erase(fd);
    open_ = connections_.size();
}

// Send makes no progress while the kernel's buffer is full, though a slow peer may still be taking
// bytes from it. Asking how much is unacknowledged shows that: 10000 sent with 4000 outstanding
// means 6000 delivered, and a rise since the last sweep counts as activity.
void HttpFileServer::NoteDelivery(Connection& connection, Clock::time_point now) {
    if (connection.delivered == connection.out.TotalSent()) return; // the peer has it all
    int unacknowledged = 0;
    if (ioctl(connection.fd, SIOCOUTQ, &unacknowledged) != 0) return;
    const uint64_t delivered =
        connection.out.TotalSent() - static_cast<uint64_t>(std::max(unacknowledged, 0));
    if (delivered > connection.delivered) {
        connection.delivered = delivered;
        connection.lastActive = now;
    }
}

void HttpFileServer::SweepIdle() {
    const auto now = Clock::now();
    const std::chrono::seconds idle(limits_.idleTimeoutSeconds), deadline(limits_.requestDeadlineSeconds);
    // Closing erases from the map, which would break the loop over it, so the descriptors are
    // collected first.
    std::vector<int> expired;
    for (auto& [fd, c] : connections_) {
        if (c->lingering) {
            if (now >= c->lingerUntil) expired.push_back(fd);
            continue;
        }
        NoteDelivery(*c, now);
        // Output that does not move is silence too: only what the peer takes keeps a reply alive.
        const bool silent = now - c->lastActive >= idle;
        // The deadline applies to a request still arriving, not while a reply is on its way. A
        // client sending one byte a second is never silent, but it is slow.
        const bool slow = c->Pending() == 0 && !c->in.empty() && now - c->requestStarted >= deadline;
        if (silent || slow) {
            Evicted(silent ? "idle" : "request_deadline");
            expired.push_back(fd);
        }
    }
    for (int fd : expired) CloseConnection(fd);
}

void HttpFileServer::NoteBuffered() {
    size_t total = 0;
    // Capacity rather than size, since a string keeps its memory after its contents are erased.
    for (const auto& [fd, c] : connections_) total += c->in.capacity() + c->out.HeldBytes();
    if (total > peakBuffered_.load()) peakBuffered_ = total;
}

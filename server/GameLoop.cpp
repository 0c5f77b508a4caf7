/*
 * Serves the game port from one epoll loop, which accepts connections, reads a request from each,
 * sends the answer and closes. A request that needs the database goes to the workers under a
 * ticket, and its result comes back through DeliverDone; others are answered on the spot. Answer
 * queues bytes, Pump sends them and moves the connection towards its close, and CloseConnection
 * takes it out of the map. Several of these calls can destroy the connection they were given, so
 * callers check a return value or find it again by descriptor. Start must succeed before Run.
 */
#include "server/GameLoop.h"

#include "protocol/PacketSystem.h"
#include "server/EpollKey.h"
#include "server/ProxyHeader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {
// Also bounds the wait between two sweeps when no event arrives, so time-outs are noticed about
// this much late at worst.
constexpr int kEpollTimeoutMs = 250;
constexpr size_t kReadChunk = 16 * 1024;
} // namespace

// localHandler_ has no store: OnBody gives it only requests for which NeedsStore is false.
GameLoop::GameLoop(const ServerConfig& config)
    : config_(config), proxies_(config.trustedProxies),
      quota_(static_cast<size_t>(config.maxConnections),
             static_cast<size_t>(config.maxConnectionsPerAddress)),
      workers_(config_), localHandler_(nullptr, config_) {
    log_.SetQuiet(config_.quiet);
    log_.SetFormat(config_.logJson ? LogFormat::Json : LogFormat::Text);
    CPacketSystemAcceptConnect accept;
    accept.Create();
    // Framed once: every connection starts with the same bytes.
    CFrameWriter().Append(accept.GetData(), accept.GetDataSize(), acceptFrame_);
}

GameLoop::~GameLoop() {
    for (auto& [fd, connection] : connections_) close(fd);
    connections_.clear();
    // Sockets handed over but not yet taken up as connections are still owned here.
    for (const HttpHandover& handover : adopted_) close(handover.fd);
    if (adoptEvent_ >= 0) close(adoptEvent_);
    workers_.Stop();
}

StoreOptions GameStoreOptions(const ServerConfig& config) {
    StoreOptions options;
    options.database = config.databasePath;
    options.fullSync = config.fullSync;
    // The database gives up a statement a little before the loop gives up its client, so that a
    // worker is not left running what nobody waits for.
    options.statementTimeoutMs = std::max(50, config.databaseTimeoutMs * 3 / 4);
    return options;
}

bool GameLoop::Start(std::string& error) {
    const StoreOptions options = GameStoreOptions(config_);
    const auto factory = [&options](std::string& why) { return OpenGameStore(options, why); };
    // The database comes first, so that the port is not opened when the workers cannot start.
    if (!workers_.Start(EffectiveDatabaseWorkers(config_), factory, error)) {
        error = "database " + DescribeDatabase(config_.databasePath) + ": " + error;
        return false;
    }
    socket_.SetReusePort(config_.reusePort);
    if (!socket_.Open(config_.listenHost, config_.listenPort, 256, "", error)) return false;
    epoll_event event{};
    event.events = EPOLLIN;
    // Serial 0 is enough for the loop's own events: Run recognises them by descriptor before it
    // looks among the connections.
    event.data.u64 = EpollKey::Make(workers_.DoneEvent(), 0);
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_ADD, workers_.DoneEvent(), &event);
    adoptEvent_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (adoptEvent_ < 0) {
        error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    event.data.u64 = EpollKey::Make(adoptEvent_, 0);
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_ADD, adoptEvent_, &event);
    return true;
}

void GameLoop::RequestStop() {
    socket_.RequestStop();
}

void GameLoop::Run() {
    if (!socket_.IsOpen()) return;
    epoll_event events[64];
    bool stopping = false;
    while (!stopping) {
        const int count = epoll_wait(socket_.Epoll(), events, 64, kEpollTimeoutMs);
        // After an interrupted wait count is -1, so the event loop is skipped and the sweep still
        // runs.
        if (count < 0 && errno != EINTR) break;
        for (int i = 0; i < count; ++i) {
            const int fd = EpollKey::Fd(events[i].data.u64);
            if (fd == socket_.StopEvent()) {
                // The rest of this batch is still handled, and the loop ends after the sweep.
                stopping = true;
            } else if (fd == workers_.DoneEvent()) {
                DeliverDone();
            } else if (fd == adoptEvent_) {
                TakeAdopted();
            } else if (fd == socket_.Listener()) {
                AcceptAll();
            } else {
                auto it = connections_.find(fd);
                if (it == connections_.end() || it->second->Serial() != EpollKey::Serial(events[i].data.u64))
                    continue; // for a connection closed earlier in this batch
                ServerConnection& connection = *it->second;
                // epoll reports these two even when they were not asked for, so a connection
                // watched for nothing while its request is at the store is still noticed when it
                // breaks.
                if (events[i].events & (EPOLLERR | EPOLLHUP)) {
                    CloseConnection(fd);
                    continue;
                }
                // Once Pump has returned false the connection is destroyed, and the reference must
                // not reach OnReadable.
                if ((events[i].events & EPOLLOUT) && !Pump(connection)) continue;
                if (events[i].events & EPOLLIN) OnReadable(connection);
            }
        }
        SweepIdle();
    }
    // Every answer already sent was committed first; what is still in flight is closed unanswered.
    workers_.Stop();
    while (!connections_.empty()) CloseConnection(connections_.begin()->first);
}

ServerConnection& GameLoop::AddConnection(std::unique_ptr<ServerConnection> connection) {
    const int fd = connection->Fd();
    // Taken before the move, and still good after it: the map receives the pointer while the
    // object stays where it is, until CloseConnection erases the entry.
    ServerConnection& ref = *connection;
    connections_[fd] = std::move(connection);
    connectionCount_ = connections_.size();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = EpollKey::Make(fd, ref.Serial());
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_ADD, fd, &event);
    // UpdateInterest compares against this mask to skip needless system calls.
    ref.SetWatched(event.events);
    return ref;
}

void GameLoop::AcceptAll() {
    for (;;) {
        std::string text;
        const int fd = socket_.Accept(text);
        if (fd < 0) return; // would block, or out of descriptors: try again on the next wake-up
        if (proxies_.Contains(text)) {
            // The proxy names its client in a header first; its share is counted once it is known.
            MakeRoomFor("");
            auto connection = std::make_unique<ServerConnection>(fd, text, ++serial_);
            connection->AwaitProxyHeader();
            AddConnection(std::move(connection));
            continue;
        }
        // Room is made before the newcomer enters the map, so it is neither counted against itself
        // nor a candidate for dropping.
        MakeRoomFor(text);
        auto connection = std::make_unique<ServerConnection>(fd, text, ++serial_);
        connection->QueueFramed(acceptFrame_);
        ServerConnection& ref = AddConnection(std::move(connection));
        // Sends the opening frame at once. This can already close the connection, so ref is not
        // used afterwards.
        Pump(ref);
    }
}

// except names a newcomer that is already in the map, as when OnProxyBytes learns a client's
// address: it is neither counted nor dropped.
void GameLoop::MakeRoomFor(const std::string& address, int except) {
    // Connections that were answered and wait for the peer's close go first, then those still
    // waiting for their request or their proxy's header (the oldest first), and only then those being
    // answered.
    if (quota_.FitsBeside(connections_.size() - (connections_.count(except) ? 1 : 0))) return;
    std::vector<ConnectionQuota::Holder> holders;
    holders.reserve(connections_.size());
    for (const auto& [fd, c] : connections_) {
        if (fd == except) continue;
        const int state = c->GetState();
        const int dropClass =
            state == ServerConnection::StateDraining                                                     ? 0
            : state == ServerConnection::StateAwaitRequest || state == ServerConnection::StateAwaitProxy ? 1
                                                                                                         : 2;
        holders.push_back({fd, &c->Peer(), dropClass, c->Accepted()});
    }
    const int victim = quota_.VictimFor(address, holders);
    if (victim < 0) return;
    // Logged before the close, which destroys the victim and its address.
    LogRequest(*connections_[victim],
               "dropped to make room for " + (address.empty() ? std::string("a proxied client") : address));
    Count("marrowgate_evictions_total", "port=\"game\",reason=\"full\"");
    CloseConnection(victim);
}

void GameLoop::OnReadable(ServerConnection& connection) {
    uint8_t buffer[kReadChunk];
    // One read per wake-up: epoll is level-triggered here, so what is left beyond the buffer
    // raises another event, and one busy client does not hold up the others.
    const ssize_t n = recv(connection.Fd(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) {
        // A peer that half-closed after its request still gets the answer being worked on.
        if (connection.GetState() == ServerConnection::StateAwaitStore) {
            connection.SetPeerDone();
            UpdateInterest(connection);
        } else {
            CloseConnection(connection.Fd());
        }
        return;
    }
    if (n < 0) {
        // These three only mean that there is nothing to read now; the connection stays for its
        // next event.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) CloseConnection(connection.Fd());
        return;
    }
    if (connection.IsWebSocket()) {
        OnWebSocketBytes(connection, buffer, static_cast<size_t>(n));
        return;
    }
    connection.Touch();
    if (connection.GetState() == ServerConnection::StateAwaitProxy) {
        OnProxyBytes(connection, buffer, static_cast<size_t>(n));
        return;
    }
    // Only the start of a connection is tested, so that later request bytes that happen to look
    // like a PROXY header do not close it.
    if (!connection.FirstBytesChecked()) {
        connection.SetFirstBytesChecked();
        if (proxyheader::LooksLikeHeader(buffer, static_cast<size_t>(n))) {
            LogRequest(connection, "PROXY header from an untrusted address, closed");
            CloseConnection(connection.Fd());
            return;
        }
    }
    OnGameBytes(connection, buffer, static_cast<size_t>(n));
}

bool GameLoop::OnProxyBytes(ServerConnection& connection, const uint8_t* data, size_t length) {
    std::vector<uint8_t>& bytes = connection.ProxyBytes();
    bytes.insert(bytes.end(), data, data + length);
    // The header may arrive in pieces, so everything collected so far is parsed again after each
    // read.
    const proxyheader::Result header = proxyheader::Parse(bytes.data(), bytes.size());
    if (header.status == proxyheader::Status::NeedMore) return true;
    if (header.status == proxyheader::Status::Invalid) {
        LogRequest(connection, "no valid PROXY header from a trusted proxy, closed");
        CloseConnection(connection.Fd());
        return false;
    }
    // A health check of the proxy's own (LOCAL) keeps the proxy's address.
    if (header.status == proxyheader::Status::Proxied) connection.SetPeer(header.source);
    const int fd = connection.Fd();
    // The client's own address is known only now, so its share is counted here, with this
    // connection left out of the count.
    MakeRoomFor(connection.Peer(), fd);
    // What follows the header already belongs to the game: of 300 bytes with a header of 108, the
    // last 192 are kept. They are copied because the collected bytes belong to the connection.
    const std::vector<uint8_t> rest(bytes.begin() + static_cast<std::ptrdiff_t>(header.length), bytes.end());
    connection.ProxyHeaderDone();
    // Without this the next read would be tested for a header from an untrusted address.
    connection.SetFirstBytesChecked();
    connection.QueueFramed(acceptFrame_);
    // The accept frame goes out ahead of the answer to any request that came along with the
    // header.
    if (!Pump(connection)) return false;
    if (!rest.empty()) OnGameBytes(connection, rest.data(), rest.size());
    return true;
}

void GameLoop::OnGameBytes(ServerConnection& connection, const uint8_t* buffer, size_t length) {
    if (connection.GetState() != ServerConnection::StateAwaitRequest) return; // one request per connection
    const int fd = connection.Fd();
    // One read may complete several frames. OnBody changes the state, so the test in the callback
    // lets the first request through and skips the bodies after it.
    const bool ok = connection.Assembler().Feed(buffer, length, [&](const uint8_t* body, size_t len) {
        if (connection.GetState() == ServerConnection::StateAwaitRequest && !TooManyBadFrames(connection))
            OnBody(connection, body, len);
    });
    connection.NoteFrameProgress(ServerConnection::Clock::now());
    if (connection.GetState() != ServerConnection::StateAwaitRequest) {
        // Answered; anything after the request, a bad header included, is ignored: the answer goes
        // out, then our side closes.
        if (!ok) LogRequest(connection, "bad frame header after the request, ignored");
        // Sends what Answer queued, now that Feed has returned. For a request still at the store
        // it only flushes and updates the watched events.
        Pump(connection);
        return;
    }
    if (!ok) {
        LogRequest(connection, "bad frame header, closed");
        Count("marrowgate_refusals_total", "port=\"game\",reason=\"bad_frame\"");
        CloseConnection(fd);
        return;
    }
    if (TooManyBadFrames(connection)) {
        LogRequest(connection, "too many bad frames, closed");
        Count("marrowgate_refusals_total", "port=\"game\",reason=\"bad_crc\"");
        CloseConnection(fd);
    }
}

bool GameLoop::TooManyBadFrames(ServerConnection& connection) {
    // The limit itself is still tolerated; the next dropped frame ends the connection.
    return connection.Assembler().DroppedFrames() > ServerConfig::kMaxBadFrames;
}

void GameLoop::OnBody(ServerConnection& connection, const uint8_t* body, size_t length) {
    if (!RequestHandler::NeedsStore(body, length)) {
        Answer(connection, localHandler_.Handle(body, length));
        return;
    }
    // A descriptor can be reused by a new connection before the result is back, so results are
    // matched by a number that counts up instead.
    const uint64_t ticket = nextTicket_++;
    connection.AwaitStore(ticket, ServerConnection::Clock::now() +
                                      std::chrono::milliseconds(config_.databaseTimeoutMs));
    waiting_[ticket] = connection.Fd();
    // The body is copied because the worker may read it after the caller's buffer is gone.
    workers_.Submit({ticket, std::vector<uint8_t>(body, body + length), RequestHandler::Writes(body, length),
                     RequestHandler::LockOrder(body, length)});
}

// Queues the reply and leaves the sending to the caller's Pump. After a failed result on the game
// port the connection is already destroyed on return.
void GameLoop::Answer(ServerConnection& connection, const RequestResult& result) {
    LogRequest(connection, result.summary);
    if (metrics_) {
        const std::string kind = std::string("kind=\"") + (connection.IsWebSocket() ? "ws" : "game") + "\"";
        metrics_->Count("marrowgate_requests_total", kind + (result.failed   ? ",result=\"failed\""
                                                             : result.served ? ",result=\"served\""
                                                                             : ",result=\"refused\""));
        // Measured from the accept, so the time the client took to send its request is included.
        metrics_->Observe(
            "marrowgate_request_duration_seconds", kind,
            std::chrono::duration<double>(ServerConnection::Clock::now() - connection.Accepted()).count());
    }
    if (result.failed) {
        // Not done: the client hears it as it hears a time-out, and sends again.
        failures_.CountFailed();
        if (!connection.IsWebSocket()) {
            AbortConnection(connection.Fd());
            return;
        }
        connection.QueueWebSocketClose(websocket::kCloseInternalError);
        connection.SetState(ServerConnection::StateAnswering);
        return;
    }
    if (result.served) ++served_;
    // With neither a framed nor a plain reply, no answer is queued and the connection still moves
    // on to its close.
    if (result.framed)
        connection.QueueShared(result.framed);
    else if (!result.reply.empty())
        connection.QueueFrame(result.reply);
    if (connection.IsWebSocket()) connection.QueueWebSocketClose(websocket::kCloseNormal);
    // Served or refused, the connection's one request is used up.
    connection.SetState(ServerConnection::StateAnswering);
}

void GameLoop::DeliverDone() {
    for (StoreDone& done : workers_.TakeDone()) {
        auto waiting = waiting_.find(done.ticket);
        if (waiting == waiting_.end()) {
            // Timed out or closed by the peer meanwhile; what was done is still worth a line.
            if (!config_.quiet) std::fprintf(stderr, "(connection gone) %s\n", done.result.summary.c_str());
            continue;
        }
        // The descriptor is copied and the entry removed before Answer, which may close the
        // connection and erase the same ticket itself.
        const int fd = waiting->second;
        waiting_.erase(waiting);
        auto it = connections_.find(fd);
        // The descriptor may belong to a newer connection by now; its ticket would differ.
        if (it == connections_.end() || it->second->Ticket() != done.ticket) continue;
        Answer(*it->second, done.result);
        it = connections_.find(fd); // a failed answer on the game port closes at once
        if (it != connections_.end()) Pump(*it->second);
    }
}

// Flushes the output and, once an answer is fully out, begins the close. False means that the
// connection has been destroyed and the caller must not touch it again.
bool GameLoop::Pump(ServerConnection& connection) {
    if (!connection.Flush()) {
        CloseConnection(connection.Fd());
        return false;
    }
    if (connection.GetState() == ServerConnection::StateAnswering && !connection.HasOutput()) {
        if (connection.PeerDone() || NothingMoreToRead(connection)) {
            CloseConnection(connection.Fd());
            return false;
        }
        // Closing with unread input would make TCP send a reset, which can destroy the answer
        // before the client has read it. So only the sending side is shut; while draining, game
        // bytes are read and dropped until the peer closes or SweepIdle ends the wait.
        shutdown(connection.Fd(), SHUT_WR);
        connection.SetState(ServerConnection::StateDraining);
    }
    UpdateInterest(connection);
    return true;
}

bool GameLoop::NothingMoreToRead(ServerConnection& connection) {
    // A WebSocket peer answers our close frame, so it is always waited for.
    if (connection.IsWebSocket()) return false;
    // A single byte tells the cases apart: data means there is input to drain, while end of stream
    // or an empty buffer lets Pump close at once. The byte itself may be lost, since the answer is
    // already out.
    uint8_t byte;
    const ssize_t n = recv(connection.Fd(), &byte, sizeof byte, MSG_DONTWAIT);
    if (n == 0) connection.SetPeerDone();
    return n == 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

void GameLoop::UpdateInterest(ServerConnection& connection) {
    epoll_event event{};
    // With level-triggered events, a read side at its end or a writable socket with nothing to
    // send would wake the loop again and again, so each is watched only while it is of use.
    event.events = (connection.PeerDone() ? 0u : EPOLLIN) | (connection.HasOutput() ? EPOLLOUT : 0u);
    if (event.events == connection.Watched()) return;
    connection.SetWatched(event.events);
    event.data.u64 = EpollKey::Make(connection.Fd(), connection.Serial());
    epoll_ctl(socket_.Epoll(), EPOLL_CTL_MOD, connection.Fd(), &event);
}

void GameLoop::CloseConnection(int fd) {
    auto it = connections_.find(fd);
    // A descriptor that is no longer in the map is ignored.
    if (it == connections_.end()) return;
    if (it->second->IsWebSocket()) {
        // A WebSocket peer learns why, where the socket still takes it.
        it->second->QueueWebSocketClose(websocket::kCloseGoingAway);
        it->second->Flush();
    }
    // The close takes the socket out of the epoll set: no other descriptor refers to it (every one is
    // close-on-exec and none is duplicated); a late event for it is told apart by its serial.
    close(fd);
    // With the ticket gone, a result that still arrives finds no connection, and DeliverDone only
    // logs it.
    if (it->second->GetState() == ServerConnection::StateAwaitStore) waiting_.erase(it->second->Ticket());
    connections_.erase(it);
    connectionCount_ = connections_.size();
}

void GameLoop::AbortConnection(int fd) {
    // Lingering for zero seconds makes the close send a TCP reset, so the client sees an error and
    // not an orderly end without an answer.
    const linger reset{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    CloseConnection(fd);
}

void GameLoop::SweepIdle() {
    const auto now = ServerConnection::Clock::now();
    const std::chrono::seconds limit(config_.idleTimeoutSeconds), deadline(config_.requestDeadlineSeconds);
    // Gathered first and closed after the loop, because CloseConnection erases from the map being
    // walked.
    std::vector<int> idle, timedOut;
    std::vector<std::pair<int, uint16_t>> webSocketsToEnd; // with the close status that says why
    for (const auto& [fd, connection] : connections_) {
        uint16_t why = 0;
        // A request at the store is judged by its own deadline alone: the two cases after this one
        // leave that state out, so a slow database does not count as an idle client.
        if (connection->StoreTimedOut(now)) {
            LogRequest(*connection, "database time-out, closed unanswered");
            Count("marrowgate_database_timeouts_total", "");
            Count("marrowgate_requests_total", std::string("kind=\"") +
                                                   (connection->IsWebSocket() ? "ws" : "game") +
                                                   "\",result=\"timeout\"");
            failures_.CountTimedOut();
            why = websocket::kCloseInternalError;
            if (!connection->IsWebSocket()) {
                timedOut.push_back(fd);
                continue;
            }
        } else if (connection->GetState() != ServerConnection::StateAwaitStore &&
                   connection->IsFramePastDeadline(now, deadline)) {
            Count("marrowgate_evictions_total", "port=\"game\",reason=\"request_deadline\"");
            why = websocket::kClosePolicy;
        } else if (connection->GetState() != ServerConnection::StateAwaitStore &&
                   connection->IsIdleSince(now, limit)) {
            // A draining connection has had its answer, so ending it is not counted as an
            // eviction.
            if (connection->GetState() != ServerConnection::StateDraining)
                Count("marrowgate_evictions_total", "port=\"game\",reason=\"idle\"");
            why = websocket::kCloseGoingAway;
        } else {
            continue;
        }
        // A WebSocket gets our close and one more idle time-out to answer it, so that it ends cleanly.
        if (connection->IsWebSocket() && !connection->WebSocketCloseSent())
            webSocketsToEnd.emplace_back(fd, why);
        else
            idle.push_back(fd);
    }
    for (int fd : idle) CloseConnection(fd);
    for (int fd : timedOut) AbortConnection(fd);
    for (const auto& [fd, why] : webSocketsToEnd) {
        ServerConnection& connection = *connections_[fd];
        // Restarts the idle clock before the close is sent; otherwise the next sweep would find
        // the connection idle still and cut it off before the peer could answer.
        connection.Touch();
        EndWebSocket(connection, why);
    }
}

void GameLoop::LogRequest(const ServerConnection& connection, const std::string& summary) {
    if (config_.quiet) return;
    AccessEntry entry;
    entry.kind = connection.IsWebSocket() ? "ws" : "game";
    entry.client = connection.Peer();
    entry.summary = summary;
    entry.durationMs =
        std::chrono::duration<double, std::milli>(ServerConnection::Clock::now() - connection.Accepted())
            .count();
    log_.Write(entry);
}

void GameLoop::Count(const char* name, const std::string& labels) {
    if (metrics_) metrics_->Count(name, labels);
}

void GameLoop::SetMetrics(ServerMetrics* metrics) {
    metrics_ = metrics;
    if (!metrics_) return;
    // The observer keeps the pointer itself, so metrics must outlive the workers' use of it. The
    // size is recorded for each group, the outcome only for grouped work: 3 requests committed
    // together add one commit and a size of 3.
    workers_.SetGroupObserver([metrics](size_t size, bool grouped, bool committed) {
        if (grouped)
            metrics->Count(committed ? "marrowgate_database_commits_total"
                                     : "marrowgate_database_failed_groups_total",
                           "");
        metrics->Observe("marrowgate_database_group_size", "", static_cast<double>(size));
    });
}

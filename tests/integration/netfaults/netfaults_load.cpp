// The network-fault suite's client host: game clients that speak the game protocol over TCP and log
// every request's outcome (client_log.h), and a /health prober.
//   netfaults_load load --servers IP:PORT[,IP:PORT...] --log FILE --stop-file FILE
//                       [--workers N] [--seconds S] [--max-requests N] [--timeout-ms MS] [--seed N]
//   netfaults_load probe IP:PORT STATUS WITHIN_MS   (exit 0 once GET /health answers STATUS)
#include "client_log.h"
#include "protocol/FrameCodec.h"
#include "protocol/PacketAvatar.h"
#include "protocol/PacketBase.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using netfaults::LogLine;

// Times for the log come from the system clock, so they can be set beside times that other
// processes record. Deadlines use the steady Clock instead, which a change of the system time
// cannot move.
int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Keeps the address twice: as typed, for the log line, and ready for connect().
struct Endpoint {
    std::string text;
    sockaddr_in address{};
};

// Splits at the last colon, then converts the left part with inet_pton, which takes dotted IPv4
// only, so a host name is refused. On false, out may be partly filled: use it only after true.
bool ParseEndpoint(const std::string& text, Endpoint& out) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    out.text = text;
    out.address.sin_family = AF_INET;
    out.address.sin_port = htons(static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1)));
    return inet_pton(AF_INET, text.substr(0, colon).c_str(), &out.address.sin_addr) == 1;
}

// A socket with a deadline for everything done on it.
class TimedSocket {
public:
    // The deadline is one fixed point in time, shared by the connect and every later send and
    // receive, so the calls together cannot outlast it however many there are. A failure here is
    // not thrown; it leaves connected() false.
    TimedSocket(const Endpoint& to, Clock::time_point deadline) : deadline_(deadline) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd_ < 0) return;
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&to.address), sizeof to.address) == 0) {
            connected_ = true;
        } else if (errno == EINPROGRESS && Wait(POLLOUT)) {
            // Writable only means that the connect attempt has ended. SO_ERROR tells how: 0 for
            // connected, or an error such as ECONNREFUSED.
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
            connected_ = error == 0;
        }
    }
    ~TimedSocket() {
        if (fd_ >= 0) close(fd_);
    }
    TimedSocket(const TimedSocket&) = delete;
    TimedSocket& operator=(const TimedSocket&) = delete;

    bool connected() const { return connected_; }
    // SendAll() and connected() answer false for an error and for a time-out alike; callers ask
    // this afterwards to tell "failed" from "unknown".
    bool expired() const { return Clock::now() >= deadline_; }
    // False on an error or at the deadline.
    bool SendAll(const Bytes& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error. Without it
            // SIGPIPE would end the whole process, and all the workers with it.
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                // The kernel may take only part of the data; the next pass goes on from the first
                // unsent byte.
                sent += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!Wait(POLLOUT)) return false;
            } else {
                return false;
            }
        }
        return true;
    }
    // >0 bytes read; 0 orderly close; -1 error (reset); -2 deadline.
    ssize_t Receive(uint8_t* buffer, size_t size) {
        for (;;) {
            const ssize_t n = recv(fd_, buffer, size, 0);
            if (n >= 0) return n;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            if (!Wait(POLLIN)) return -2;
        }
    }

private:
    // Works out the time left on each pass, so a poll() interrupted by a signal resumes with what
    // remains instead of the full wait. An error or hang-up on the socket also makes poll() return
    // above 0; the send or recv that follows then reports it.
    bool Wait(short events) {
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, events, 0};
            const int n = poll(&p, 1, static_cast<int>(left.count()));
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
    }

    // Stays -1 when socket() failed; the destructor then has nothing to close.
    int fd_ = -1;
    bool connected_ = false;
    Clock::time_point deadline_;
};

// What one request came to. The bodies are the frames received after the accept frame, and may be
// there even when the outcome is not "ok", if the connection broke later.
struct Exchange {
    std::string outcome; // ok, failed, unknown
    std::vector<Bytes> bodies;
};

// One request as the game makes it: the server's accept frame, our request, then its answer and its
// orderly close. Anything short of that close is "failed" when the server said so (a reset, a refused
// or closed connection) and "unknown" when it said nothing before the deadline.
Exchange Request(const Endpoint& to, const CPacketBase& packet, int timeoutMs) {
    // Starts as "failed", so the early returns below only have to set the outcome when the
    // deadline was the cause.
    Exchange result{"failed", {}};
    // timeoutMs covers the whole exchange: connect, accept frame, request and answer together, not
    // each step.
    TimedSocket socket(to, Clock::now() + std::chrono::milliseconds(timeoutMs));
    if (!socket.connected()) {
        if (socket.expired()) result.outcome = "unknown";
        return result;
    }
    // One assembler for the whole connection, because a frame may be split over several reads and
    // a read may end inside one.
    CFrameAssembler assembler;
    bool accepted = false;
    uint8_t buffer[16384];
    // The accepted flag turns inside the callback, so when one read brings the accept frame and
    // another frame behind it, the second already counts as an answer. Bodies are copied because
    // the next read overwrites the buffer.
    auto feed = [&](ssize_t n) {
        assembler.Feed(buffer, size_t(n), [&](const uint8_t* body, size_t length) {
            if (accepted)
                result.bodies.emplace_back(body, body + length);
            else
                accepted = true; // the first frame is the accept
        });
    };
    while (!accepted) {
        const ssize_t n = socket.Receive(buffer, sizeof buffer);
        if (n <= 0) {
            if (n == -2) result.outcome = "unknown";
            return result; // nothing was sent yet
        }
        feed(n);
    }
    Bytes frame;
    CFrameWriter().Append(packet.GetData(), packet.GetDataSize(), frame);
    if (!socket.SendAll(frame)) {
        if (socket.expired()) result.outcome = "unknown";
        return result;
    }
    for (;;) {
        const ssize_t n = socket.Receive(buffer, sizeof buffer);
        // "ok" rests on the orderly close alone; how many bodies came, and what is in them, is for
        // the caller to check, as MakeAccount does.
        if (n == 0) {
            result.outcome = "ok";
            return result;
        }
        if (n < 0) {
            // The request is already sent here, so "unknown" means the server may or may not have
            // carried it out.
            result.outcome = n == -2 ? "unknown" : "failed";
            return result;
        }
        feed(n);
    }
}

// The workers share one instance by const reference and read it without a lock; it must not change
// once they have started.
struct LoadOptions {
    std::vector<Endpoint> servers;
    std::string logPath, stopFile;
    int workers = 6, seconds = 60, maxRequests = 2000, timeoutMs = 10000;
    unsigned seed = 1;
};

class Log {
public:
    explicit Log(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}
    ~Log() {
        if (file_) std::fclose(file_);
    }
    bool open() const { return file_ != nullptr; }
    // The text is formatted before the lock is taken, so workers queue only for the write itself.
    // The flush after each line keeps the finished lines in the file even if the process is
    // killed. The file must be open, which Load checks before it starts a worker.
    void Write(const LogLine& line) {
        const std::string text = netfaults::FormatLine(line);
        std::lock_guard<std::mutex> lock(mutex_);
        std::fprintf(file_, "%s\n", text.c_str());
        std::fflush(file_);
    }

private:
    FILE* file_;
    std::mutex mutex_;
};

// One player: makes an account, names it, then sends scores, each to the next server in turn. A score
// that was not acknowledged is sent again (the game does the same; a best score is safe to repeat).
class Player {
public:
    // Gives each worker its own repeatable random sequence. Seed 1 and worker 3 give 7922, seed 2
    // and worker 3 give 15841; with at most 256 workers, neighbouring seeds do not share a value.
    Player(const LoadOptions& options, Log& log, int index)
        : options_(options), log_(log), index_(index), random_(options.seed * 7919u + unsigned(index)) {}

    // Each pass makes one request and writes one log line. The state decides which request: no
    // account yet, not named yet, or scores from then on. A step that did not end "ok" leaves the
    // state as it was, so the next pass repeats it. The limits are tested between requests only,
    // so the last one may run past the end by its time-out.
    void Run(Clock::time_point end) {
        for (int n = 0; n < options_.maxRequests && Clock::now() < end && !Stopped(); ++n) {
            // Workers start on different servers and move on by one each pass. With 3 servers,
            // worker 2 goes to 2, 0, 1, 2, so a retry also lands on another server when there is
            // more than one.
            const Endpoint& server = options_.servers[size_t(index_ + n) % options_.servers.size()];
            LogLine line;
            line.worker = index_;
            line.server = server.text;
            line.startMs = WallMs();
            if (account_.empty())
                MakeAccount(server, line);
            else if (!named_)
                Name(server, line);
            else
                SendScore(server, line);
            // Taken before Write, so time spent waiting for the log's lock is not counted as
            // request time.
            line.endMs = WallMs();
            log_.Write(line);
            // A refused connection answers at once: no spinning on it.
            if (line.outcome != "ok") std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    // The file's existence is the signal and its content is not read; with no path given there is
    // no such check.
    bool Stopped() const {
        return !options_.stopFile.empty() && access(options_.stopFile.c_str(), F_OK) == 0;
    }

    void MakeAccount(const Endpoint& server, LogLine& line) {
        CPacketSystemReqMakeAccount request;
        request.Create(1);
        Exchange answer = Request(server, request, options_.timeoutMs);
        CPacketSystemResMakeAccount made;
        line.kind = "make";
        // Placeholders keep the line at two fields when there are no IDs to report.
        line.fields = {"-", "-"};
        if (answer.outcome == "ok" &&
            !(answer.bodies.size() == 1 && made.SetPacket(answer.bodies[0].data(), answer.bodies[0].size())))
            answer.outcome = "failed"; // closed without the IDs
        line.outcome = answer.outcome;
        if (line.outcome == "ok") {
            // Set only on "ok". After any other outcome the next pass asks for a new account, even
            // if the server did make one whose IDs never arrived.
            account_ = made.GetAccountID();
            line.fields = {made.GetAccountID(), made.GetFriendID()};
        }
    }

    // Both values follow from the worker's index, so a repeat sends exactly the same request.
    // Worker 13 is "nf13" with type 3.
    void Name(const Endpoint& server, LogLine& line) {
        const std::string nickname = "nf" + std::to_string(index_);
        const int type = index_ % 10;
        CPacketAvatarSetAvatarInfo request;
        request.Create(account_, nickname, type);
        line.kind = "avatar";
        line.outcome = Request(server, request, options_.timeoutMs).outcome;
        line.fields = {account_, nickname, std::to_string(type)};
        named_ = line.outcome == "ok";
    }

    void SendScore(const Endpoint& server, LogLine& line) {
        // New values are drawn only when the last ones were acknowledged; otherwise the same three
        // numbers go out again, and the log shows the repeat as such.
        if (!pending_) {
            score_ = std::uniform_int_distribution<int>(12001, 99999)(random_);
            first_ = std::uniform_int_distribution<int>(12001, 99999)(random_);
            coins_ = std::uniform_int_distribution<int>(0, 9999)(random_);
        }
        CPacketScoreSendScore request;
        request.Create(account_, score_, first_, coins_);
        line.kind = "score";
        line.outcome = Request(server, request, options_.timeoutMs).outcome;
        line.fields = {account_, std::to_string(score_), std::to_string(first_), std::to_string(coins_)};
        // "unknown" counts as pending too, so the server can receive a score it has already
        // stored.
        pending_ = line.outcome != "ok";
    }

    // The options and the log are held by reference and must outlive the player; Load keeps both
    // until every thread is joined.
    const LoadOptions& options_;
    Log& log_;
    const int index_;
    std::mt19937 random_;
    std::string account_;
    bool named_ = false;
    bool pending_ = false;
    int score_ = 0, first_ = 0, coins_ = 0;
};

// Returns 2 for bad arguments, 1 when the log cannot be opened and 0 once all workers are done.
// Failed requests do not change the result; they show only in the log.
int Load(int argc, char** argv) {
    LoadOptions options;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i], value = argv[i + 1];
        if (flag == "--servers") {
            // Splits at commas. In a value of 21 characters with a comma at 10, the pieces start
            // at 0 and 11; the second finds no comma, ends at 21, and start becomes 22, which ends
            // the loop. An empty piece, as after a trailing comma, is refused by ParseEndpoint.
            for (size_t start = 0; start <= value.size();) {
                const size_t comma = std::min(value.find(',', start), value.size());
                Endpoint e;
                if (!ParseEndpoint(value.substr(start, comma - start), e)) {
                    std::fprintf(stderr, "netfaults_load: bad server %s\n", value.c_str());
                    return 2;
                }
                options.servers.push_back(e);
                start = comma + 1;
            }
        } else if (flag == "--log") {
            options.logPath = value;
        } else if (flag == "--stop-file") {
            options.stopFile = value;
        } else if (flag == "--workers") {
            options.workers = std::atoi(value.c_str());
        } else if (flag == "--seconds") {
            options.seconds = std::atoi(value.c_str());
        } else if (flag == "--max-requests") {
            options.maxRequests = std::atoi(value.c_str());
        } else if (flag == "--timeout-ms") {
            options.timeoutMs = std::atoi(value.c_str());
        } else if (flag == "--seed") {
            options.seed = unsigned(std::atoi(value.c_str()));
        } else {
            std::fprintf(stderr, "netfaults_load: unknown flag %s\n", flag.c_str());
            return 2;
        }
    }
    // At least one server is a must: Run takes an index modulo their number.
    if (options.servers.empty() || options.logPath.empty() || options.workers < 1 || options.workers > 256 ||
        options.seconds < 1 || options.seconds > 600) {
        std::fprintf(stderr, "netfaults_load: need --servers and --log; workers 1..256, seconds 1..600\n");
        return 2;
    }
    Log log(options.logPath);
    if (!log.open()) {
        std::fprintf(stderr, "netfaults_load: cannot write %s\n", options.logPath.c_str());
        return 1;
    }
    // One common end, so a worker whose thread starts late does not run longer than the others.
    const auto end = Clock::now() + std::chrono::seconds(options.seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < options.workers; ++i)
        threads.emplace_back([&options, &log, end, i] { Player(options, log, i).Run(end); });
    // The threads use options and log from this frame, so they must all end before it does.
    for (std::thread& t : threads) t.join();
    return 0;
}

// The status code of GET /health, or 0 when there was no answer within the time-out.
int HealthStatus(const Endpoint& to, int timeoutMs) {
    TimedSocket socket(to, Clock::now() + std::chrono::milliseconds(timeoutMs));
    const std::string request = "GET /health HTTP/1.1\r\nHost: health\r\nConnection: close\r\n\r\n";
    if (!socket.connected() || !socket.SendAll(Bytes(request.begin(), request.end()))) return 0;
    std::string reply;
    uint8_t buffer[1024];
    // The status line may arrive in pieces; it is read only once its line end is there, so a code
    // cut in half is never parsed.
    while (reply.find("\r\n") == std::string::npos) {
        const ssize_t n = socket.Receive(buffer, sizeof buffer);
        if (n <= 0) return 0;
        reply.append(reinterpret_cast<char*>(buffer), size_t(n));
    }
    // "HTTP/1.1 503 Service Unavailable" gives 503: atoi starts after the first space and stops at
    // the next.
    const size_t space = reply.find(' ');
    return space == std::string::npos ? 0 : std::atoi(reply.c_str() + space + 1);
}

// Asks again until the wanted status comes, then prints the milliseconds it took on stdout.
// Returns 2 for bad usage and 1 when the time ran out.
int Probe(int argc, char** argv) {
    Endpoint to;
    if (argc != 5 || !ParseEndpoint(argv[2], to)) {
        std::fprintf(stderr, "usage: netfaults_load probe IP:PORT STATUS WITHIN_MS\n");
        return 2;
    }
    const int want = std::atoi(argv[3]);
    const auto start = Clock::now();
    const auto end = start + std::chrono::milliseconds(std::atoi(argv[4]));
    int last = 0;
    while (Clock::now() < end) {
        // 0 stands for no answer, so a wanted STATUS of 0 waits until the server stops answering.
        // A try that began before the end still counts, though it may take up to 2 seconds more.
        last = HealthStatus(to, 2000);
        if (last == want) {
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            std::printf("%lld\n", static_cast<long long>(took.count()));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::fprintf(stderr, "netfaults_load: /health at %s answered %d, not %d\n", argv[2], last, want);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "load") return Load(argc, argv);
    if (mode == "probe") return Probe(argc, argv);
    std::fprintf(stderr, "usage: netfaults_load load|probe ...\n");
    return 2;
}

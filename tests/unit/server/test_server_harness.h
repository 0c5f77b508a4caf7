#pragma once
// A real game server on a loopback port with a fresh database, and a blocking raw client for it.
#include "protocol/FrameCodec.h"
#include "protocol/PacketBase.h"
#include "server/GameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testserver {

using Bytes = std::vector<uint8_t>;

inline std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mg-server-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// Runs a GameServer on its own thread for the lifetime of the object.
class RunningServer {
public:
    explicit RunningServer(ServerConfig config = {}, std::string dir = {}) {
        dir_ = dir.empty() ? MakeTempDir() : dir;
        ownsDir_ = dir.empty();
        config.listenHost = "127.0.0.1";
        config.listenPort = 0;
        config.quiet = true;
        if (config.databasePath == ServerConfig{}.databasePath) config.databasePath = dir_ + "/game.db";
        config_ = config;
        server_ = std::make_unique<GameServer>(config_);
        started_ = server_->Start(error_);
        if (started_) thread_ = std::thread([this] { server_->Run(); });
    }
    ~RunningServer() {
        Stop();
        if (ownsDir_) std::filesystem::remove_all(dir_);
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->RequestStop();
            thread_.join();
        }
    }
    bool started() const { return started_; }
    const std::string& error() const { return error_; }
    int port() const { return server_->Port(); }
    const std::string& dir() const { return dir_; }
    const ServerConfig& config() const { return config_; }
    GameServer& server() { return *server_; }
    // Keeps the directory (a later server reopens the same database).
    void KeepDir() { ownsDir_ = false; }

private:
    ServerConfig config_;
    std::string dir_;
    bool ownsDir_ = true;
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
    bool started_ = false;
    std::string error_;
};

// A blocking loopback client that speaks frames.
class RawClient {
public:
    // source: the loopback address to connect from (127.0.0.2 and up are other clients).
    explicit RawClient(int port, int timeoutMs = 3000, const char* source = nullptr) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (source) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, source, &from.sin_addr);
            bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from);
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0) close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    bool WriteRaw(const Bytes& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        return true;
    }
    // Ends our side: the server sees the close once it has read what was sent.
    void ShutdownWrite() { shutdown(fd_, SHUT_WR); }
    bool SendBody(const uint8_t* body, size_t length) {
        Bytes frame;
        CFrameWriter().Append(body, length, frame);
        return WriteRaw(frame);
    }
    // The next body, or false on close or time-out. closed tells which.
    bool ReadBody(Bytes& body) {
        while (pending_.empty()) {
            uint8_t buffer[4096];
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                closed_ = n == 0;
                reset_ = n < 0 && errno == ECONNRESET;
                return false;
            }
            assembler_.Feed(buffer, size_t(n),
                            [&](const uint8_t* b, size_t len) { pending_.emplace_back(b, b + len); });
        }
        body = pending_.front();
        pending_.erase(pending_.begin());
        return true;
    }
    // True when the server closes the connection before the time-out, with no further body.
    bool WaitClosed() {
        Bytes ignored;
        while (ReadBody(ignored)) {
        }
        return closed_;
    }
    bool closed() const { return closed_; }
    // The server ended the connection with a reset: the request was not done.
    bool reset() const { return reset_; }
    // True once the server has closed the connection, without waiting.
    bool ClosedNow() {
        uint8_t byte;
        const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // Everything until the peer closes, unframed; false on a time-out.
    bool ReadAllRaw(std::string& out) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            if (n < 0) return false;
            out.append(buffer, size_t(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    bool reset_ = false;
    CFrameAssembler assembler_;
    std::vector<Bytes> pending_;
};

inline const std::string& ServerProgram() {
    static const std::string path = std::string(MG_BINARY_DIR) + "/server/marrowgate-server";
    return path;
}

// The server program on a free port (read from its "listening on" line), with the given flags after
// "--listen 127.0.0.1:0". Killed at the end if still running.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& flags) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<std::string> args = {ServerProgram(), "--listen", "127.0.0.1:0"};
        args.insert(args.end(), flags.begin(), flags.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, ServerProgram().c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        log_ = fdopen(pipeFds[0], "r");
        char line[512];
        while (pid_ > 0 && log_ && std::fgets(line, sizeof line, log_)) {
            output_ += line;
            if (std::sscanf(line, "marrowgate-server: listening on 127.0.0.1:%d", &port_) == 1) break;
        }
        // The HTTP side's line comes next when it is on.
        bool httpOn = true;
        for (size_t i = 0; i + 1 < flags.size(); ++i)
            if (flags[i] == "--http-listen") httpOn = flags[i + 1] != "off";
        if (port_ > 0 && httpOn && std::fgets(line, sizeof line, log_)) {
            output_ += line;
            std::sscanf(line, "marrowgate-server: HTTP on 127.0.0.1:%d", &httpPort_);
        }
    }
    ~ServerProcess() {
        Kill();
        if (log_) std::fclose(log_);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    int httpPort() const { return httpPort_; }
    pid_t pid() const { return pid_; }
    // Sends the signal and returns the exit status, with the rest of the log in output().
    int StopWith(int signal) {
        if (pid_ <= 0) return -1;
        kill(pid_, signal);
        char line[512];
        while (std::fgets(line, sizeof line, log_)) output_ += line;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    FILE* log_ = nullptr;
    int port_ = 0;
    int httpPort_ = 0;
    std::string output_;
};

// One request as the game makes it: the accept packet, the request, then the answer (none for
// requests without one) and the server's close. closed: the server closed the connection cleanly;
// reset: it ended it with a reset (not done).
inline std::optional<Bytes> Exchange(int port, const CPacketBase& request, bool* closed = nullptr,
                                     bool* reset = nullptr) {
    RawClient client(port);
    Bytes accept;
    if (closed) *closed = false;
    if (reset) *reset = false;
    if (!client.connected() || !client.ReadBody(accept)) return std::nullopt;
    client.SendBody(request.GetData(), request.GetDataSize());
    Bytes answer;
    const bool got = client.ReadBody(answer);
    const bool closedAfter = got ? client.WaitClosed() : client.closed();
    if (closed) *closed = closedAfter;
    if (reset) *reset = client.reset();
    if (!got) return std::nullopt;
    return answer;
}

// One GET on the HTTP side; the whole reply, head and body.
inline bool HttpGet(int port, const std::string& path, std::string& reply) {
    RawClient client(port);
    if (!client.connected()) return false;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    client.WriteRaw(Bytes(request.begin(), request.end()));
    reply.clear();
    return client.ReadAllRaw(reply);
}

// Asks again until the reply holds every one of want (20 s at most); the last reply in reply.
inline bool WaitForReply(int port, const std::string& path, const std::vector<std::string>& want,
                         std::string& reply) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        bool all = HttpGet(port, path, reply);
        for (const std::string& w : want) all = all && reply.find(w) != std::string::npos;
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace testserver

#pragma once
// A real game server on a loopback port with a fresh database, and a blocking raw client for it.
#include "protocol/FrameCodec.h"
#include "server/GameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    // True once the server has closed the connection, without waiting.
    bool ClosedNow() {
        uint8_t byte;
        const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    CFrameAssembler assembler_;
    std::vector<Bytes> pending_;
};

} // namespace testserver

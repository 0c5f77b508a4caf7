#pragma once
// A blocking TLS client for tests: connects from a chosen loopback source address (127.0.0.2 and up
// stand for other clients), verifies the peer against a test CA and a host name, then reads and writes
// with a time-out.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace tlstest {

class TlsClient {
public:
    TlsClient(int port, const std::string& source, const std::string& trustFile,
              const std::string& host = "localhost", int timeoutMs = 5000) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &from.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
            connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0)
            return;
        context_ = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_load_verify_locations(context_, trustFile.c_str(), nullptr) != 1) return;
        ssl_ = SSL_new(context_);
        SSL_set1_host(ssl_, host.c_str());
        SSL_set_tlsext_host_name(ssl_, host.c_str());
        SSL_set_fd(ssl_, fd_);
        connected_ = SSL_connect(ssl_) == 1;
    }
    ~TlsClient() {
        if (ssl_) SSL_free(ssl_);
        if (context_) SSL_CTX_free(context_);
        if (fd_ >= 0) close(fd_);
    }
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    bool connected() const { return connected_; }
    bool Write(const void* data, size_t length) {
        return connected_ && SSL_write(ssl_, data, static_cast<int>(length)) == static_cast<int>(length);
    }
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Bytes read (> 0), 0 when the peer closed, -1 on the time-out or an error.
    int Read(uint8_t* data, size_t length) {
        if (!connected_) return 0;
        const int n = SSL_read(ssl_, data, static_cast<int>(length));
        if (n > 0) return n;
        const int error = SSL_get_error(ssl_, n);
        if (error == SSL_ERROR_ZERO_RETURN) return 0;
        if (error == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
        ERR_clear_error();
        return error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL ? 0 : -1;
    }
    // Reads until the text holds marker (true) or the peer closes or goes quiet (false).
    bool ReadUntil(const std::string& marker, std::string& text) {
        uint8_t buffer[4096];
        while (text.find(marker) == std::string::npos) {
            const int n = Read(buffer, sizeof buffer);
            if (n <= 0) return false;
            text.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
        }
        return true;
    }
    // Reads and drops what comes until the peer closes (true) or is quiet for the time-out (false).
    bool WaitClosed() {
        uint8_t buffer[4096];
        for (;;) {
            const int n = Read(buffer, sizeof buffer);
            if (n == 0) return true;
            if (n < 0) return false;
        }
    }
    // True when the peer has closed, without waiting for more than what has arrived.
    bool ClosedNow() {
        if (!connected_) return true;
        for (;;) {
            pollfd ready{fd_, POLLIN, 0};
            if (SSL_pending(ssl_) == 0 && poll(&ready, 1, 0) <= 0) return false;
            uint8_t buffer[4096];
            const int n = Read(buffer, sizeof buffer);
            if (n == 0) return true;
            if (n < 0) return false;
        }
    }

private:
    int fd_ = -1;
    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    bool connected_ = false;
};

} // namespace tlstest

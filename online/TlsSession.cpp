#include "online/TlsSession.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

namespace {
bool IsAddressLiteral(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The socket's own BIO, but with send(MSG_NOSIGNAL): a write to a peer that has gone is an error, never a
// SIGPIPE, on whichever thread closes the connection.
int SocketOf(BIO* bio) {
    return static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio)));
}

bool Retryable(ssize_t n) {
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

int SocketWrite(BIO* bio, const char* data, int length) {
    BIO_clear_retry_flags(bio);
    const ssize_t n = send(SocketOf(bio), data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (Retryable(n)) BIO_set_retry_write(bio);
    return static_cast<int>(n);
}

int SocketRead(BIO* bio, char* data, int length) {
    BIO_clear_retry_flags(bio);
    const ssize_t n = recv(SocketOf(bio), data, static_cast<size_t>(length), MSG_DONTWAIT);
    if (Retryable(n)) BIO_set_retry_read(bio);
    return static_cast<int>(n);
}

long SocketControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

BIO_METHOD* SocketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "game socket");
        if (made) {
            BIO_meth_set_write(made, SocketWrite);
            BIO_meth_set_read(made, SocketRead);
            BIO_meth_set_ctrl(made, SocketControl);
        }
        return made;
    }();
    return method;
}

std::string LastError() {
    const unsigned long code = ERR_get_error();
    if (code == 0) return "the connection closed during the handshake";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}
} // namespace

CTlsSession::CTlsSession(int fd, const std::string& host, const std::string& extraTrustFile) : host_(host) {
    Open(fd, extraTrustFile);
}

void CTlsSession::Open(int fd, const std::string& extraTrustFile) {
    const std::string& host = host_;
    ERR_clear_error();
    context_ = SSL_CTX_new(TLS_client_method());
    if (!context_) return Fail(LastError());
    SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION);
    SSL_CTX_set_verify(context_, SSL_VERIFY_PEER, nullptr);
    // The record layer may take a buffer piece by piece, and the frames carry their own lengths and CRCs,
    // so a close without close_notify reads as the end of the stream.
    SSL_CTX_set_mode(context_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_CTX_set_options(context_, SSL_OP_IGNORE_UNEXPECTED_EOF);
    if (SSL_CTX_set_default_verify_paths(context_) != 1)
        return Fail("no system certificate store: " + LastError());
    if (!extraTrustFile.empty() &&
        SSL_CTX_load_verify_locations(context_, extraTrustFile.c_str(), nullptr) != 1)
        return Fail("cannot read the trust file " + extraTrustFile);
    if (host.empty()) return Fail("no host name to check the certificate against");

    ssl_ = SSL_new(context_);
    BIO* bio = SocketMethod() ? BIO_new(SocketMethod()) : nullptr;
    if (!ssl_ || !bio) {
        if (bio) BIO_free(bio);
        return Fail(LastError());
    }
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl_, bio, bio); // the session owns it now
    X509_VERIFY_PARAM* check = SSL_get0_param(ssl_);
    if (IsAddressLiteral(host)) {
        if (X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) != 1) return Fail("bad address " + host);
    } else {
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        if (SSL_set1_host(ssl_, host.c_str()) != 1 || SSL_set_tlsext_host_name(ssl_, host.c_str()) != 1)
            return Fail("bad host name " + host);
    }
    SSL_set_connect_state(ssl_);
}

CTlsSession::~CTlsSession() {
    if (ssl_) SSL_free(ssl_);
    if (context_) SSL_CTX_free(context_);
}

void CTlsSession::Fail(const std::string& what) {
    state_ = Handshake::Failed;
    if (failure_.empty()) failure_ = what;
}

CTlsSession::Handshake CTlsSession::Step() {
    if (state_ != Handshake::Pending) return state_;
    ERR_clear_error();
    const int returned = SSL_do_handshake(ssl_);
    if (returned == 1) {
        state_ = Handshake::Ready;
        return state_;
    }
    const int error = SSL_get_error(ssl_, returned);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return state_;
    const long verdict = SSL_get_verify_result(ssl_);
    if (verdict != X509_V_OK)
        Fail("the certificate of " + host_ + " is not accepted: " + X509_verify_cert_error_string(verdict));
    else
        Fail("TLS handshake with " + host_ + " failed: " + LastError());
    return state_;
}

CTlsSession::Io CTlsSession::Result(int returned, size_t& count) {
    count = 0;
    if (returned > 0) {
        count = static_cast<size_t>(returned);
        return Io::Done;
    }
    switch (SSL_get_error(ssl_, returned)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return Io::WouldBlock;
    case SSL_ERROR_ZERO_RETURN:
        return Io::Closed;
    default:
        return Io::Broken;
    }
}

CTlsSession::Io CTlsSession::Write(const uint8_t* data, size_t length, size_t& count) {
    if (!Ready()) return Io::Broken;
    ERR_clear_error();
    return Result(SSL_write(ssl_, data, static_cast<int>(length)), count);
}

CTlsSession::Io CTlsSession::Read(uint8_t* data, size_t length, size_t& count) {
    if (!Ready()) return Io::Broken;
    ERR_clear_error();
    return Result(SSL_read(ssl_, data, static_cast<int>(length)), count);
}

void CTlsSession::Shutdown() {
    if (!Ready()) return;
    ERR_clear_error();
    SSL_shutdown(ssl_);
}

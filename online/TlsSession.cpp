/*
 * Runs the client side of TLS over a socket that the caller opened and still owns. Construction
 * loads OpenSSL, sets up certificate and host checks and ties the session to the socket through a
 * custom BIO, but exchanges no data. The caller then repeats Step until the handshake is ready or
 * failed, and only a ready session reads, writes or shuts down. Nothing here waits for the socket:
 * an operation that cannot proceed says so and is tried again later. Setup errors are kept as a
 * failed state with a message, which Step then reports.
 */
#include "online/TlsSession.h"
#include "online/TlsLibrary.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {
// The opened libraries, for the socket's callbacks: set by the first session, the same table ever after.
std::atomic<const TlsLibrary*> gTls{nullptr};

// Valid only after Open has stored the table; before that the pointer is null.
const TlsLibrary& Tls() {
    return *gTls.load(std::memory_order_acquire);
}

bool IsAddressLiteral(const std::string& host) {
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// The socket's own BIO, but with send(MSG_NOSIGNAL): a write to a peer that has gone is an error, never a
// SIGPIPE, on whichever thread closes the connection.
int SocketOf(BIO* bio) {
    // The BIO's data pointer holds the descriptor number itself, not the address of one.
    return static_cast<int>(reinterpret_cast<intptr_t>(Tls().bioGetData(bio)));
}

// Reads errno, so it must directly follow the socket call. A result of 0 is not a reason to retry.
bool Retryable(ssize_t n) {
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

// The retry flag is how OpenSSL tells a full socket buffer from a real error, so the flag of an
// earlier call is cleared first. MSG_DONTWAIT keeps this from blocking even on a blocking
// descriptor.
int SocketWrite(BIO* bio, const char* data, int length) {
    Tls().bioClearFlags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    const ssize_t n = send(SocketOf(bio), data, static_cast<size_t>(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (Retryable(n)) Tls().bioSetFlags(bio, BIO_FLAGS_WRITE | BIO_FLAGS_SHOULD_RETRY);
    return static_cast<int>(n);
}

int SocketRead(BIO* bio, char* data, int length) {
    Tls().bioClearFlags(bio, BIO_FLAGS_RWS | BIO_FLAGS_SHOULD_RETRY);
    const ssize_t n = recv(SocketOf(bio), data, static_cast<size_t>(length), MSG_DONTWAIT);
    if (Retryable(n)) Tls().bioSetFlags(bio, BIO_FLAGS_READ | BIO_FLAGS_SHOULD_RETRY);
    return static_cast<int>(n);
}

// OpenSSL flushes the BIO during the handshake and needs a positive answer; nothing is buffered
// here, so there is nothing to do.
long SocketControl(BIO*, int command, long, void*) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

// Built once and shared by the sessions of the process. A failed creation is remembered as null,
// which Open checks.
BIO_METHOD* SocketMethod() {
    static BIO_METHOD* const method = [] {
        BIO_METHOD* made = Tls().bioMethNew(Tls().bioGetNewIndex() | BIO_TYPE_SOURCE_SINK, "game socket");
        if (made) {
            Tls().bioMethSetWrite(made, SocketWrite);
            Tls().bioMethSetRead(made, SocketRead);
            Tls().bioMethSetCtrl(made, SocketControl);
        }
        return made;
    }();
    return method;
}

// Takes the oldest entry of this thread's error queue, which is why the callers clear the queue
// before the OpenSSL call they report on.
std::string LastError() {
    const unsigned long code = Tls().errGetError();
    if (code == 0) return "the connection closed during the handshake";
    char text[256];
    Tls().errErrorStringN(code, text, sizeof text);
    return text;
}
} // namespace

CTlsSession::CTlsSession(int fd, const std::string& host, const std::string& extraTrustFile) : host_(host) {
    Open(fd, extraTrustFile);
}

void CTlsSession::Open(int fd, const std::string& extraTrustFile) {
    const std::string& host = host_;
    std::string unavailable;
    const TlsLibrary* library = TlsLibrary::Open(unavailable);
    if (!library) return Fail(unavailable);
    gTls.store(library, std::memory_order_release);
    Tls().errClearError();
    context_ = Tls().ctxNew(Tls().tlsClientMethod());
    if (!context_) return Fail(LastError());
    Tls().ctxCtrl(context_, SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    Tls().ctxSetVerify(context_, SSL_VERIFY_PEER, nullptr);
    // The record layer may take a buffer piece by piece, and the frames carry their own lengths and CRCs,
    // so a close without close_notify reads as the end of the stream.
    Tls().ctxCtrl(context_, SSL_CTRL_MODE,
                  SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
    Tls().ctxSetOptions(context_, SSL_OP_IGNORE_UNEXPECTED_EOF);
    if (Tls().ctxSetDefaultVerifyPaths(context_) != 1)
        return Fail("no system certificate store: " + LastError());
    if (!extraTrustFile.empty() &&
        Tls().ctxLoadVerifyLocations(context_, extraTrustFile.c_str(), nullptr) != 1)
        return Fail("cannot read the trust file " + extraTrustFile);
    // With an empty name OpenSSL would skip the host check and accept a valid certificate of any
    // site.
    if (host.empty()) return Fail("no host name to check the certificate against");

    ssl_ = Tls().sslNew(context_);
    BIO* bio = SocketMethod() ? Tls().bioNew(SocketMethod()) : nullptr;
    // Until setBio hands it over, the BIO must be freed by hand; ssl_ and context_ are left to the
    // destructor.
    if (!ssl_ || !bio) {
        if (bio) Tls().bioFree(bio);
        return Fail(LastError());
    }
    Tls().bioSetData(bio, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    Tls().bioSetInit(bio, 1);
    Tls().setBio(ssl_, bio, bio); // the session owns it now
    X509_VERIFY_PARAM* check = Tls().get0Param(ssl_);
    if (IsAddressLiteral(host)) {
        if (Tls().paramSet1IpAsc(check, host.c_str()) != 1) return Fail("bad address " + host);
    } else {
        Tls().paramSetHostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        // Two separate settings: the name the certificate must carry, and the name sent to the
        // server (SNI) so that it can pick its certificate. SNI does not allow address literals,
        // so the branch above sends none.
        if (Tls().set1Host(ssl_, host.c_str()) != 1 ||
            Tls().sslCtrl(ssl_, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                          const_cast<char*>(host.c_str())) != 1)
            return Fail("bad host name " + host);
    }
    Tls().setConnectState(ssl_);
}

// Freeing the session frees its BIO but leaves the descriptor open, as the BIO method has no
// destroy callback. No close_notify is sent here; that is Shutdown's work.
CTlsSession::~CTlsSession() {
    if (ssl_) Tls().sslFree(ssl_);
    if (context_) Tls().ctxFree(context_);
}

void CTlsSession::Fail(const std::string& what) {
    state_ = Handshake::Failed;
    if (failure_.empty()) failure_ = what;
}

CTlsSession::Handshake CTlsSession::Step() {
    if (state_ != Handshake::Pending) return state_;
    Tls().errClearError();
    const int returned = Tls().doHandshake(ssl_);
    if (returned == 1) {
        state_ = Handshake::Ready;
        return state_;
    }
    const int error = Tls().getError(ssl_, returned);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return state_;
    // A rejected certificate also fails the handshake, so the verification result is asked first:
    // it names the cause more exactly than the error queue.
    const long verdict = Tls().getVerifyResult(ssl_);
    if (verdict != X509_V_OK)
        Fail("the certificate of " + host_ + " is not accepted: " + Tls().verifyCertErrorString(verdict));
    else
        Fail("TLS handshake with " + host_ + " failed: " + LastError());
    return state_;
}

// Must follow the OpenSSL call on the same thread, since getError also looks at the error queue.
// Done can mean part of the data: a write of 40000 bytes may count 16384, one full record, and
// leave 23616 to the caller.
CTlsSession::Io CTlsSession::Result(int returned, size_t& count) {
    count = 0;
    if (returned > 0) {
        count = static_cast<size_t>(returned);
        return Io::Done;
    }
    switch (Tls().getError(ssl_, returned)) {
    // Either direction can be wanted by either operation, as TLS has messages of its own to
    // exchange.
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
        return Io::WouldBlock;
    case SSL_ERROR_ZERO_RETURN:
        return Io::Closed;
    default:
        return Io::Broken;
    }
}

// After WouldBlock the same bytes must be offered again; they may have moved to another buffer.
// When the session is not ready, count is left untouched.
CTlsSession::Io CTlsSession::Write(const uint8_t* data, size_t length, size_t& count) {
    if (!Ready()) return Io::Broken;
    Tls().errClearError();
    return Result(Tls().write(ssl_, data, static_cast<int>(length)), count);
}

// OpenSSL may hold decrypted bytes that did not fit, which polling the socket does not show, so
// read on until WouldBlock before waiting.
CTlsSession::Io CTlsSession::Read(uint8_t* data, size_t length, size_t& count) {
    if (!Ready()) return Io::Broken;
    Tls().errClearError();
    return Result(Tls().read(ssl_, data, static_cast<int>(length)), count);
}

// Sends close_notify in one attempt, without waiting for the peer's; the result is ignored.
void CTlsSession::Shutdown() {
    if (!Ready()) return;
    Tls().errClearError();
    Tls().shutdown(ssl_);
}

#include "online/SockClientImpl.h"

#include "engine/core/Log.h"
#include "online/ServerAddress.h"
#include "online/SockClientBase.h"
#include "online/TlsSession.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cassert>

namespace {
std::atomic<int> g_inFlight{0};
}

int CSockClientImpl::ConnectionsInFlight() {
    return g_inFlight.load();
}

void CSockClientImpl::LeaveFlight() {
    if (!inFlight_) return;
    inFlight_ = false;
    --g_inFlight;
}

CSockClientImpl::~CSockClientImpl() {
    Destroy();
}

void CSockClientImpl::Create(CSockClientBase* owner) {
    owner_ = owner;
    worker_ = std::thread(&CSockClientImpl::ThreadMain, this);
    started_.Wait();
}

void CSockClientImpl::Connect(const ServerAddress& address) {
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    host_ = address.host;
    port_ = address.port;
    tls_ = address.tls;
    extraTrustFile_ = address.extraTrustFile;
    if (!inFlight_ && socket_ > 0) {
        inFlight_ = true;
        ++g_inFlight;
    }
    connectPending_.SetEvent();
}

void CSockClientImpl::Send(const void* data, size_t length) {
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    if (socket_ <= 0 || !data || length == 0) return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    sendQueue_.push_back(QueuedBuffer{std::vector<uint8_t>(bytes, bytes + length), 0});
    sendPending_.SetEvent();
}

void CSockClientImpl::Disconnect() {
    if (!IsClosed()) DisconnectCore();
}

void CSockClientImpl::DisconnectCore() {
    // Taking the lock waits for a tick (and its callbacks) running on the worker to finish.
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    owner_ = nullptr;
    LeaveFlight();
    // A request that sends and expects no answer (the avatar) is followed at once by the next one,
    // which replaces this connection: what is queued on a connected socket goes out before it closes.
    const bool canSend = connectCalled_ && (!tls_ || (session_ && session_->Ready()));
    if (socket_ > 0 && canSend && !sendQueue_.empty()) FlushQueue();
    if (session_) session_->Shutdown();
    session_.reset();
    if (socket_ > 0) close(socket_);
    socket_ = 0;
    sendQueue_.clear();
    sendPending_.ResetEvent();
    connectPending_.ResetEvent();
}

void CSockClientImpl::Destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    DisconnectCore();
    stop_.SetEvent();
    if (worker_.joinable()) {
        assert(worker_.get_id() != std::this_thread::get_id() &&
               "a client must not be destroyed on its worker");
        worker_.join();
    }
}

bool CSockClientImpl::IsClosed() {
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    return socket_ <= 0;
}

void CSockClientImpl::ThreadMain() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd > 0) {
        int on = 1;
        ioctl(fd, FIONBIO, &on);
    }
    {
        lock_.Lock();
        CAutoUnlock unlock(&lock_);
        // 0 means "no socket" here; a descriptor 0 (stdin closed) is kept out of the way as failure.
        socket_ = fd == 0 ? -1 : fd;
        if (fd == 0) close(fd);
    }
    started_.SetEvent();
    while (!stop_.GetEvent()) {
        ThreadMainCore();
        usleep(1000);
    }
}

bool CSockClientImpl::StartConnect() {
    std::string host;
    int port;
    {
        lock_.Lock();
        CAutoUnlock unlock(&lock_);
        host = host_;
        port = port_;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port & 0xFFFF));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        // Resolution blocks, so it runs without the lock.
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) {
            // One attempt per request: a name that does not resolve is not looked up again every
            // tick; the manager's time-out ends the request.
            connectPending_.ResetEvent();
            return false;
        }
        address.sin_addr = reinterpret_cast<sockaddr_in*>(result->ai_addr)->sin_addr;
        freeaddrinfo(result);
    }
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    if (socket_ <= 0 || !connectPending_.GetEvent()) return true; // closed meanwhile
    address_ = address;
    connect(socket_, reinterpret_cast<sockaddr*>(&address_), sizeof address_);
    connectCalled_ = true;
    connectPending_.ResetEvent();
    return true;
}

void CSockClientImpl::FlushQueue() {
    while (!sendQueue_.empty()) {
        QueuedBuffer& buffer = sendQueue_.front();
        const ssize_t n =
            WriteSome(buffer.bytes.data() + buffer.written, buffer.bytes.size() - buffer.written);
        if (n > 0) {
            buffer.written += static_cast<size_t>(n);
            if (buffer.written == buffer.bytes.size()) sendQueue_.pop_front();
            continue;
        }
        if (n < 0 && (errno == EINTR)) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN)) return; // next tick
        sendQueue_.clear(); // the connection broke: what is left can never arrive
        break;
    }
    sendPending_.ResetEvent();
}

void CSockClientImpl::ThreadMainCore() {
    if (connectPending_.GetEvent()) {
        bool haveSocket;
        {
            lock_.Lock();
            CAutoUnlock unlock(&lock_);
            haveSocket = socket_ > 0;
            // Without a socket the attempt fails at once and is not retried.
            if (!haveSocket) connectPending_.ResetEvent();
        }
        if (haveSocket && !StartConnect()) {
            lock_.Lock();
            CAutoUnlock unlock(&lock_);
            LeaveFlight();
        }
        return; // no data moves in the tick that starts the connection
    }
    lock_.Lock();
    CAutoUnlock unlock(&lock_);
    if (socket_ <= 0 || !SecureReady()) return;
    if (sendPending_.GetEvent() && connectCalled_) FlushQueue();

    const ssize_t n = ReadSome(receiveBuffer_, sizeof receiveBuffer_);
    if (n > 0) {
        received_ = true;
        if (owner_) owner_->Recv(receiveBuffer_, static_cast<size_t>(n));
    } else if (n == 0) {
        if (owner_) owner_->OnDisconnect();
    } else if (errno == ECONNRESET && received_) {
        // The server's "not done" (a refused connection never got this far, and stays unreported).
        if (owner_) owner_->OnFailed();
    }
    // Errors, including would-block and not-yet-connected, are ignored; a refused or broken
    // connection is no longer in flight, though.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ENOTCONN)
        LeaveFlight();
}

bool CSockClientImpl::SecureReady() {
    if (!tls_) return true;
    if (!connectCalled_ || secureFailed_) return false;
    if (!session_) {
        pollfd watch{socket_, POLLOUT, 0};
        if (poll(&watch, 1, 0) <= 0) return false; // still connecting
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0 || (watch.revents & (POLLERR | POLLHUP))) {
            // Refused or unreachable: as for plain TCP, the manager's time-out ends the request.
            secureFailed_ = true;
            LeaveFlight();
            return false;
        }
        session_ = std::make_unique<CTlsSession>(socket_, host_, extraTrustFile_);
    }
    switch (session_->Step()) {
    case CTlsSession::Handshake::Ready:
        return true;
    case CTlsSession::Handshake::Pending:
        return false;
    case CTlsSession::Handshake::Failed:
        break;
    }
    // The peer is not the server asked for: nothing is sent, and the request ends now, as offline.
    eng::Log("online: refused the server %s:%d: %s", host_.c_str(), port_, session_->Failure().c_str());
    secureFailed_ = true;
    LeaveFlight();
    if (owner_) owner_->OnDisconnect();
    return false;
}

ssize_t CSockClientImpl::WriteSome(const uint8_t* data, size_t length) {
    if (!session_) return send(socket_, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    size_t count = 0;
    switch (session_->Write(data, length, count)) {
    case CTlsSession::Io::Done:
        return static_cast<ssize_t>(count);
    case CTlsSession::Io::WouldBlock:
        errno = EAGAIN;
        return -1;
    case CTlsSession::Io::Closed:
    case CTlsSession::Io::Broken:
        break;
    }
    errno = EPIPE;
    return -1;
}

ssize_t CSockClientImpl::ReadSome(uint8_t* data, size_t length) {
    if (!session_) return recv(socket_, data, length, MSG_DONTWAIT);
    size_t count = 0;
    switch (session_->Read(data, length, count)) {
    case CTlsSession::Io::Done:
        return static_cast<ssize_t>(count);
    case CTlsSession::Io::Closed:
        return 0;
    case CTlsSession::Io::WouldBlock:
        errno = EAGAIN;
        return -1;
    case CTlsSession::Io::Broken:
        break;
    }
    errno = ECONNRESET;
    return -1;
}

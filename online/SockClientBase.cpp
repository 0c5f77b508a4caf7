/*
 * Forwards each call to the transport it owns; once Destroy has dropped that, calls do nothing and
 * the client reads as closed.
 */
#include "online/SockClientBase.h"

#include "online/ServerAddress.h"
#include "online/SockClientImpl.h"

CSockClientBase::CSockClientBase() : impl_(std::make_unique<CSockClientImpl>()) {}

// Destroy runs here too; a derived class destroys first so that no callback reaches a half-gone object.
CSockClientBase::~CSockClientBase() {
    // Harmless after a derived destructor's own call, as the pointer is already empty.
    CSockClientBase::Destroy();
}

void CSockClientBase::Create() {
    if (impl_) impl_->Create(this);
}

void CSockClientBase::Destroy() {
    impl_.reset();
}

void CSockClientBase::Disconnect() {
    if (impl_) impl_->Disconnect();
}

void CSockClientBase::Send(const void* data, size_t length) {
    if (impl_) impl_->Send(data, length);
}

void CSockClientBase::Connect(const char* host, int port) {
    ServerAddress address;
    // A std::string cannot be built from null, so a null host becomes an empty one; tls stays
    // false here.
    address.host = host ? host : "";
    address.port = port;
    Connect(address);
}

void CSockClientBase::Connect(const ServerAddress& address) {
    if (impl_) impl_->Connect(address);
}

bool CSockClientBase::IsClosed() const {
    return !impl_ || impl_->IsClosed();
}

int CSockClientBase::ConnectionsInFlight() {
    return CSockClientImpl::ConnectionsInFlight();
}

/*
 * Sits between the byte transport and a delegate: an outgoing body is framed and queued as one
 * buffer, and incoming bytes go through an assembler that calls back once per finished body.
 */
#include "online/SockClient.h"

#include <vector>

CSockClient* CSockClient::create(CSockClientDelegate* delegate) {
    auto* client = new CSockClient();
    client->Start(delegate);
    return client;
}

CSockClient::~CSockClient() {
    // Stop the worker before the members its callbacks use go away.
    CSockClientBase::Destroy();
}

void CSockClient::Start(CSockClientDelegate* delegate) {
    // Set before the worker starts, since its callbacks read it.
    delegate_ = delegate;
    CSockClientBase::Create();
}

void CSockClient::Send(const void* data, size_t length) {
    // A body outside the codec's limits is dropped without telling the caller.
    if (!data || length < FrameLimits::kMinBodySize || length > FrameLimits::kMaxBodySize) return;
    std::vector<uint8_t> frame;
    frame.reserve(FrameLimits::kHeaderSize + length);
    writer_.Append(data, length, frame);
    CSockClientBase::Send(frame.data(), frame.size());
}

void CSockClient::Recv(const void* data, size_t length) {
    const bool ok = assembler_.Feed(data, length, [this](const uint8_t* body, size_t size) {
        // A delegate that disconnected inside an earlier body gets nothing more.
        if (delegate_ && !IsClosed()) delegate_->OnRecv(body, size);
    });
    if (!ok) OnDisconnect();
}

void CSockClient::OnDisconnect() {
    if (delegate_ && !IsClosed()) delegate_->OnDisconnect();
    // Must follow the report: once disconnected, IsClosed is true and the delegate would hear
    // nothing.
    Disconnect();
}

void CSockClient::OnFailed() {
    if (delegate_ && !IsClosed()) delegate_->OnFailed();
    Disconnect();
}

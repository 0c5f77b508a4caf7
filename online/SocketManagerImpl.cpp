#include "online/SocketManagerImpl.h"

#include "engine/core/TaskQueue.h"
#include "online/SocketManager.h"
#include "protocol/PacketBase.h"

SocketManagerImpl* SocketManagerImpl::create(SocketManager* manager) {
    return new SocketManagerImpl(manager);
}

SocketManagerImpl::SocketManagerImpl(SocketManager* manager) : inbox_(std::make_shared<Inbox>()) {
    inbox_->manager = manager;
}

SocketManagerImpl::~SocketManagerImpl() {
    Detach();
}

void SocketManagerImpl::Connect(const ServerAddress& address) {
    if (client_) {
        // Once Disconnect returns, the old worker is outside its callbacks and makes no more, so every
        // event queued after the number changes below belongs to the new connection.
        client_->Disconnect();
        client_ = nullptr; // the worker is joined here, on the main thread
    }
    ++connection_;
    client_ = eng::adopt(CSockClient::create(this));
    client_->Connect(address);
}

void SocketManagerImpl::Disconnect() {
    if (!client_) return;
    client_->Disconnect();
    // Whatever that connection queued before it closed is of no interest any more.
    ++connection_;
}

void SocketManagerImpl::Send(const void* data, size_t length) {
    if (client_) client_->Send(data, length);
}

void SocketManagerImpl::SendPacket(const CPacketBase* packet) {
    if (packet) Send(packet->GetData(), packet->GetDataSize());
}

void SocketManagerImpl::Detach() {
    inbox_->manager = nullptr;
    if (client_) client_->Disconnect();
    client_ = nullptr;
}

void SocketManagerImpl::OnDisconnect() {
    Post(NetworkEvent{connection_.load(), true, {}});
}

void SocketManagerImpl::OnFailed() {
    Post(NetworkEvent{connection_.load(), true, {}, true});
}

void SocketManagerImpl::OnRecv(const uint8_t* body, size_t length) {
    Post(NetworkEvent{connection_.load(), false, std::vector<uint8_t>(body, body + length)});
}

void SocketManagerImpl::Post(NetworkEvent event) {
    {
        std::lock_guard<std::mutex> hold(inbox_->mutex);
        inbox_->events.push_back(std::move(event));
    }
    std::weak_ptr<Inbox> weak = inbox_;
    eng::PostToMainThread([weak] { DrainInbox(weak); });
}

void SocketManagerImpl::DrainInbox(const std::weak_ptr<Inbox>& weak) {
    std::shared_ptr<Inbox> inbox = weak.lock();
    if (!inbox) return;
    std::vector<NetworkEvent> events;
    {
        std::lock_guard<std::mutex> hold(inbox->mutex);
        events.swap(inbox->events);
    }
    for (NetworkEvent& event : events) {
        // A handler may have destroyed the manager (a delegate releasing its last reference).
        if (!inbox->manager) return;
        inbox->manager->OnNetworkEvent(event);
    }
}

#pragma once
// Bridges a SocketManager to its framing client. Network events arrive on the client's worker thread;
// they are queued here and handed to the manager on the main thread, tagged with the connection they
// came from so that events of a replaced connection are dropped.
#include "engine/core/Ref.h"
#include "online/ServerAddress.h"
#include "online/SockClient.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CPacketBase;
class SocketManager;

class SocketManagerImpl : public eng::Ref, public CSockClientDelegate {
public:
    struct NetworkEvent {
        uint64_t connection = 0;
        bool disconnected = false; // the peer closed; otherwise one received body
        std::vector<uint8_t> body;
        bool failed = false; // the close said "not done"
    };

    // Reference count 1, owned by the manager.
    static SocketManagerImpl* create(SocketManager* manager);
    ~SocketManagerImpl() override;

    // Main thread. Replaces the current client with a new one that connects to the address.
    void Connect(const ServerAddress& address);
    void Disconnect();
    void Send(const void* data, size_t length);
    void SendPacket(const CPacketBase* packet);
    // The connection whose events the manager acts on.
    uint64_t CurrentConnection() const { return connection_.load(); }
    // The manager is going away: no event reaches it any more, and the client stops.
    void Detach();

    // Worker thread.
    void OnDisconnect() override;
    void OnFailed() override;
    void OnRecv(const uint8_t* body, size_t length) override;

private:
    // Events waiting for the main thread. Shared with the posted tasks through a weak reference, so a
    // task that runs after the manager is gone finds nothing.
    struct Inbox {
        std::mutex mutex;
        std::vector<NetworkEvent> events;
        SocketManager* manager = nullptr; // main thread only
    };

    explicit SocketManagerImpl(SocketManager* manager);
    void Post(NetworkEvent event);
    static void DrainInbox(const std::weak_ptr<Inbox>& weak);

    eng::RefPtr<CSockClient> client_;
    std::atomic<uint64_t> connection_{0};
    std::shared_ptr<Inbox> inbox_;
};

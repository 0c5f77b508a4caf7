#pragma once
// The framing client: frames each outgoing body, cuts the incoming stream into bodies and hands every
// complete, CRC-valid body to its delegate. Serves exactly one connection.
#include "engine/core/Ref.h"
#include "online/SockClientBase.h"
#include "protocol/FrameCodec.h"

// Both operations run on the client's worker thread.
class CSockClientDelegate {
public:
    virtual ~CSockClientDelegate() = default;
    // The peer closed the connection (or sent a frame header no well-behaved peer sends).
    virtual void OnDisconnect() = 0;
    // The peer ended the connection as not done: a reset on the game port, a WebSocket close other
    // than the normal one. A request without an answer (a score) was not stored.
    virtual void OnFailed() { OnDisconnect(); }
    // One complete body; valid during the call only.
    virtual void OnRecv(const uint8_t* body, size_t length) = 0;
};

class CSockClient : public eng::Ref, public CSockClientBase {
public:
    // A client with its worker running; reference count 1, owned by the caller (not autoreleased, since
    // clients are also made where no autorelease pool drains).
    static CSockClient* create(CSockClientDelegate* delegate);
    ~CSockClient() override;

    void Send(const void* data, size_t length) override;
    void Recv(const void* data, size_t length) override;
    void OnDisconnect() override;
    void OnFailed() override;

private:
    CSockClient() = default;
    void Start(CSockClientDelegate* delegate);

    CFrameWriter writer_;
    CFrameAssembler assembler_;
    CSockClientDelegate* delegate_ = nullptr;
};

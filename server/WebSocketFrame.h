#pragma once
// WebSocket framing (RFC 6455) as a server sees it: a reader that cuts a client's byte stream into
// messages and control frames, and writers for the frames the server sends. The reader accepts only
// what a game client may send: masked frames, binary messages up to a cap (fragmented or not), ping,
// pong and close. Anything else ends the stream with the close status the RFC gives for it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace websocket {

// Close status codes.
constexpr uint16_t kCloseNormal = 1000;
constexpr uint16_t kCloseGoingAway = 1001;
constexpr uint16_t kCloseProtocolError = 1002;
constexpr uint16_t kCloseUnsupportedData = 1003;
constexpr uint16_t kCloseNoStatus = 1005; // never sent: a close frame without a code
constexpr uint16_t kCloseInvalidPayload = 1007;
constexpr uint16_t kClosePolicy = 1008;
constexpr uint16_t kCloseTooBig = 1009;
constexpr uint16_t kCloseInternalError = 1011;

enum Opcode : uint8_t {
    OpContinuation = 0x0,
    OpText = 0x1,
    OpBinary = 0x2,
    OpClose = 0x8,
    OpPing = 0x9,
    OpPong = 0xA,
};

constexpr size_t kMaxControlPayload = 125;

struct Event {
    Opcode kind;         // OpBinary: a whole message; OpPing, OpPong, OpClose
    const uint8_t* data; // payload, unmasked; valid during the call only
    size_t length;
    uint16_t closeCode; // OpClose: the peer's code, kCloseNoStatus when it gave none
};

class Reader {
public:
    using Sink = std::function<void(const Event&)>;

    // fromClient: the server's reader (frames must be masked); false reads a server's frames (never
    // masked), for clients in tests and benchmarks.
    explicit Reader(size_t maxMessage, bool fromClient = true)
        : maxMessage_(maxMessage), fromClient_(fromClient) {}

    // Parses a chunk, delivering each complete message and control frame in order. Stops for good
    // after a close frame (delivered) or a protocol error (false; ErrorCode says how to close).
    bool Feed(const uint8_t* data, size_t length, const Sink& sink);
    uint16_t ErrorCode() const { return error_; }
    bool Closed() const { return closed_; }
    // Bytes of a frame or message begun but not yet delivered.
    size_t PendingBytes() const { return head_.size() + message_.size() + control_.size(); }
    // Bytes of a data message begun but not yet delivered.
    size_t MessageBytes() const { return message_.size(); }

private:
    bool Fail(uint16_t code);
    // Parses the frame header in head_ once it is whole; false on an error, true otherwise (ready_ tells
    // whether the header was complete).
    bool ParseHead();
    bool EndFrame(const Sink& sink);

    size_t maxMessage_;
    bool fromClient_;
    uint16_t error_ = 0;
    bool closed_ = false;
    // The frame being read.
    std::vector<uint8_t> head_;
    bool ready_ = false; // head_ parsed; the payload follows
    bool fin_ = false;
    uint8_t opcode_ = 0;
    uint8_t mask_[4] = {};
    uint64_t remaining_ = 0;
    uint64_t payloadAt_ = 0; // payload bytes of this frame read so far (for the mask phase)
    // A data message being assembled from its fragments, and a control frame's payload.
    bool inMessage_ = false;
    std::vector<uint8_t> message_;
    std::vector<uint8_t> control_;
};

// Appends one unmasked, unfragmented frame (the server's side) to out.
void AppendFrame(Opcode opcode, const uint8_t* payload, size_t length, std::vector<uint8_t>& out);
// Appends one masked frame, as a client sends it; fin false leaves the message open.
void AppendClientFrame(Opcode opcode, const uint8_t* payload, size_t length, const uint8_t mask[4],
                       std::vector<uint8_t>& out, bool fin = true);
// A close frame with the code, or with no payload for kCloseNoStatus.
void AppendClose(uint16_t code, std::vector<uint8_t>& out);
// Whether a close frame may carry this code.
bool IsValidCloseCode(uint16_t code);
bool IsValidUtf8(const uint8_t* data, size_t length);

} // namespace websocket

/*
 * Turns a WebSocket byte stream into events and builds the frames to send back. Feed gathers
 * header bytes until ParseHead accepts them, unmasks the payload into the buffer for messages or
 * for control frames, and lets EndFrame hand finished ones to the sink. All state lives in the
 * Reader, so a chunk may end at any byte, and a control frame may arrive between the fragments of
 * a message without disturbing it. The append functions are independent of the reader and add to
 * the caller's buffer.
 */
#include "server/WebSocketFrame.h"

#include <algorithm>

namespace websocket {

// Returns false so that callers can fail and return in one step. The error stays set, and Feed
// refuses all later input.
bool Reader::Fail(uint16_t code) {
    error_ = code;
    head_.clear();
    message_.clear();
    control_.clear();
    return false;
}

bool Reader::ParseHead() {
    if (head_.size() < 2) return true;
    const uint8_t b0 = head_[0], b1 = head_[1];
    const size_t lengthBytes = (b1 & 0x7f) == 126 ? 2 : (b1 & 0x7f) == 127 ? 8 : 0;
    // A masked frame with 200 payload bytes has 126 in its length field, so its header is 2 + 2 +
    // 4 = 8 bytes.
    const size_t need = 2 + lengthBytes + (fromClient_ ? 4 : 0);
    // Checks that need only the first two bytes come first, so a bad frame is refused at once.
    if (b0 & 0x70) return Fail(kCloseProtocolError);                      // no extension was agreed
    if (bool(b1 & 0x80) != fromClient_) return Fail(kCloseProtocolError); // only client frames are masked
    fin_ = (b0 & 0x80) != 0;
    opcode_ = b0 & 0x0f;
    const bool control = opcode_ & 0x8;
    switch (opcode_) {
    case OpContinuation:
        // A continuation needs an open message, and a new data frame needs none open. Control
        // frames skip this test because they may come between fragments.
        if (!inMessage_) return Fail(kCloseProtocolError);
        break;
    case OpText:
        if (inMessage_) return Fail(kCloseProtocolError);
        return Fail(kCloseUnsupportedData); // the game speaks binary only
    case OpBinary:
        if (inMessage_) return Fail(kCloseProtocolError);
        break;
    case OpClose:
    case OpPing:
    case OpPong:
        // The length field values 126 and 127 announce a longer length, so this test also keeps
        // control frames to the short form.
        if (!fin_ || (b1 & 0x7f) > kMaxControlPayload) return Fail(kCloseProtocolError);
        break;
    default:
        return Fail(kCloseProtocolError);
    }
    // The header is parsed again from its start for each byte added; nothing before this point
    // depends on how often it runs.
    if (head_.size() < need) return true;
    uint64_t length = b1 & 0x7f;
    if (lengthBytes) {
        length = 0;
        for (size_t i = 0; i < lengthBytes; ++i) length = length << 8 | head_[2 + i];
        // Besides being the protocol's rule, a clear top bit keeps the sum in the size check below
        // from wrapping.
        if (length >> 63) return Fail(kCloseProtocolError);
    }
    // Checked against the whole message before the payload is stored: with a cap of 1000, a
    // fragment of 500 after one of 600 is refused at its header.
    if (!control && message_.size() + length > maxMessage_) return Fail(kCloseTooBig);
    // A server's frame has no mask bytes to copy, so the mask stays zero and the XOR in Feed
    // changes nothing.
    std::fill(mask_, mask_ + 4, 0);
    std::copy(head_.begin() + static_cast<long>(2 + lengthBytes), head_.begin() + static_cast<long>(need),
              mask_);
    remaining_ = length;
    payloadAt_ = 0;
    ready_ = true;
    if (!control && opcode_ == OpBinary) inMessage_ = true;
    return true;
}

bool Reader::EndFrame(const Sink& sink) {
    head_.clear();
    ready_ = false;
    if (opcode_ & 0x8) {
        std::vector<uint8_t> payload;
        // Swapping empties the member before the sink runs, so PendingBytes no longer counts this
        // payload, while the local vector keeps it alive for the call.
        payload.swap(control_);
        if (opcode_ == OpClose) {
            uint16_t code = kCloseNoStatus;
            // A close code takes two bytes, high byte first: 0x03 0xE8 is 1000. A single byte
            // cannot be one.
            if (payload.size() == 1) return Fail(kCloseProtocolError);
            if (payload.size() >= 2) {
                code = static_cast<uint16_t>(payload[0] << 8 | payload[1]);
                if (!IsValidCloseCode(code)) return Fail(kCloseProtocolError);
                if (!IsValidUtf8(payload.data() + 2, payload.size() - 2)) return Fail(kCloseInvalidPayload);
            }
            // Set before the sink is called so that it already sees Closed; Feed then ignores
            // whatever follows in the chunk.
            closed_ = true;
            sink({OpClose, payload.data(), payload.size(), code});
            return true;
        }
        sink({static_cast<Opcode>(opcode_), payload.data(), payload.size(), 0});
        return true;
    }
    // The fragment stays in message_ and inMessage_ stays set until a frame with the final bit
    // arrives.
    if (!fin_) return true;
    std::vector<uint8_t> message;
    message.swap(message_);
    inMessage_ = false;
    sink({OpBinary, message.data(), message.size(), 0});
    return true;
}

bool Reader::Feed(const uint8_t* data, size_t length, const Sink& sink) {
    if (error_) return false;
    size_t at = 0;
    while (!closed_) {
        if (!ready_) {
            // Header bytes one at a time: at most 14 per frame.
            if (!ParseHead()) return false;
            if (!ready_) {
                if (at == length) break;
                head_.push_back(data[at++]);
                continue;
            }
        }
        std::vector<uint8_t>& into = (opcode_ & 0x8) ? control_ : message_;
        // May be 0: an empty frame is finished here without waiting for another byte.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(remaining_, length - at));
        const size_t base = into.size();
        into.insert(into.end(), data + at, data + at + take);
        // payloadAt_ carries the mask position across chunks: after 5 bytes the next one uses
        // mask_[1].
        for (size_t i = 0; i < take; ++i) into[base + i] ^= mask_[(payloadAt_ + i) & 3];
        at += take;
        payloadAt_ += take;
        remaining_ -= take;
        if (remaining_ > 0) break;
        if (!EndFrame(sink)) return false;
        if (error_) return false;
    }
    return true;
}

namespace {
// Picks the shortest length form: up to 125 in the second byte, up to 65535 in two more, beyond
// that in eight. A length of 300 becomes 126, 0x01, 0x2C.
void AppendHead(uint8_t first, bool masked, size_t length, std::vector<uint8_t>& out) {
    const uint8_t maskBit = masked ? 0x80 : 0;
    out.push_back(first);
    if (length < 126) {
        out.push_back(static_cast<uint8_t>(maskBit | length));
    } else if (length <= 0xffff) {
        out.push_back(maskBit | 126);
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(length));
    } else {
        out.push_back(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(uint64_t(length) >> shift));
    }
}
} // namespace

void AppendFrame(Opcode opcode, const uint8_t* payload, size_t length, std::vector<uint8_t>& out) {
    AppendHead(static_cast<uint8_t>(0x80 | opcode), false, length, out);
    if (length) out.insert(out.end(), payload, payload + length);
}

void AppendClientFrame(Opcode opcode, const uint8_t* payload, size_t length, const uint8_t mask[4],
                       std::vector<uint8_t>& out, bool fin) {
    AppendHead(static_cast<uint8_t>((fin ? 0x80 : 0) | opcode), true, length, out);
    out.insert(out.end(), mask, mask + 4);
    // The same XOR that the reader applies, so masking twice gives the payload back.
    for (size_t i = 0; i < length; ++i) out.push_back(payload[i] ^ mask[i & 3]);
}

void AppendClose(uint16_t code, std::vector<uint8_t>& out) {
    if (code == kCloseNoStatus) {
        AppendFrame(OpClose, nullptr, 0, out);
        return;
    }
    const uint8_t payload[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    AppendFrame(OpClose, payload, 2, out);
}

bool IsValidCloseCode(uint16_t code) {
    // The gaps matter: 1005, which the reader reports for a close without a code, is refused when
    // a peer actually sends it.
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

bool IsValidUtf8(const uint8_t* data, size_t length) {
    size_t i = 0;
    while (i < length) {
        const uint8_t c = data[i];
        size_t extra;
        uint32_t min, value;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1, min = 0x80, value = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2, min = 0x800, value = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3, min = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes, so one cut off by the end of the data is invalid and
        // the loop below stays in range.
        if (length - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((data[i + k] & 0xc0) != 0x80) return false;
            value = value << 6 | (data[i + k] & 0x3f);
        }
        // The minimum refuses overlong forms: 0xC0 0xAF decodes to 0x2F, below 0x80. Surrogates
        // and values past the end of Unicode are refused too.
        if (value < min || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return false;
        i += extra + 1;
    }
    return true;
}

} // namespace websocket

#pragma once
// The frame around every packet body: a 16-byte header (scramble index, three filler bytes, body length,
// body CRC, header CRC; little-endian words) and the scrambled body. Shared by the game and its server.
#include "protocol/CRC.h"
#include "protocol/EncryptDataUtil.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct FrameLimits {
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kMinBodySize = 8;         // a packet header
    static constexpr size_t kMaxBodySize = 64 * 1024; // largest body either side accepts
};

// Builds frames. The scramble index and the filler come from a per-thread generator.
class CFrameWriter {
public:
    // Appends the frame of one body to out. The body itself is left unchanged.
    void Append(const void* body, size_t length, std::vector<uint8_t>& out) const;
    // Same, with the header's random bytes given (tests).
    void Append(const void* body, size_t length, uint8_t scrambleIndex, const uint8_t filler[3],
                std::vector<uint8_t>& out) const;

private:
    CCRC crc_;
    CEncryptDataUtil scrambler_;
};

// Cuts a received byte stream into frames and hands on every complete body whose CRC matches.
class CFrameAssembler {
public:
    using BodyHandler = std::function<void(const uint8_t* body, size_t length)>;

    // Appends a chunk and delivers, in order, every complete frame it completes. Returns false when a
    // header announced a body below 8 bytes or above the cap: the stream cannot be trusted any more,
    // nothing was allocated for it, and the caller closes the connection. After that every call fails.
    bool Feed(const void* chunk, size_t length, const BodyHandler& onBody);
    // Bytes received but not yet part of a delivered or dropped frame.
    size_t PendingBytes() const { return input_.size() - consumed_; }
    bool HasFailed() const { return failed_; }
    // Frames dropped for a CRC mismatch so far.
    size_t DroppedFrames() const { return dropped_; }

private:
    CCRC crc_;
    CEncryptDataUtil scrambler_;
    std::vector<uint8_t> input_;
    size_t consumed_ = 0;
    std::vector<uint8_t> body_;
    size_t dropped_ = 0;
    bool failed_ = false;
};

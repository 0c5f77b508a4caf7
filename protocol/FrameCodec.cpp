/*
 * Turns packet bodies into framed bytes and cuts a received stream back into bodies. The writer
 * takes the body CRC before scrambling, so the assembler unscrambles first and compares
 * afterwards. Between calls the assembler keeps only the bytes of an unfinished frame, or nothing
 * once it has failed.
 */
#include "protocol/FrameCodec.h"

#include <cstring>
#include <random>

namespace {
void PutLE32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLE32(const uint8_t* at) {
    // Each byte is widened before its shift, so a top byte of 0x80 or more does not land in the
    // sign bit of an int.
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

uint8_t RandomByte() {
#ifdef __EMSCRIPTEN__
    // The page has one thread, and its WebAssembly has no thread-local storage without shared memory.
    static std::mt19937 generator{std::random_device{}()};
#else
    thread_local std::mt19937 generator{std::random_device{}()};
#endif
    return static_cast<uint8_t>(generator() & 0xFF);
}
} // namespace

void CFrameWriter::Append(const void* body, size_t length, std::vector<uint8_t>& out) const {
    const uint8_t filler[3] = {RandomByte(), RandomByte(), RandomByte()};
    Append(body, length, RandomByte(), filler, out);
}

void CFrameWriter::Append(const void* body, size_t length, uint8_t scrambleIndex, const uint8_t filler[3],
                          std::vector<uint8_t>& out) const {
    uint8_t header[FrameLimits::kHeaderSize] = {};
    header[0] = scrambleIndex;
    std::memcpy(header + 1, filler, 3);
    PutLE32(header + 4, static_cast<uint32_t>(length));
    PutLE32(header + 8, crc_.GetCRC(body, length));
    // Computed while bytes 12 to 15 are still zero, so the header CRC covers all 16 bytes with its
    // own field as zero.
    PutLE32(header + 12, crc_.GetCRC(header, sizeof header));

    const size_t start = out.size();
    // Resizing may move the buffer, so body must not point into out.
    out.resize(start + sizeof header + length);
    std::memcpy(out.data() + start, header, sizeof header);
    if (length) std::memcpy(out.data() + start + sizeof header, body, length);
    scrambler_.EncryptData(scrambleIndex, out.data() + start + sizeof header, length);
}

bool CFrameAssembler::Feed(const void* chunk, size_t length, const BodyHandler& onBody) {
    if (failed_) return false;
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    input_.insert(input_.end(), bytes, bytes + length);

    bool ok = true;
    while (PendingBytes() >= FrameLimits::kHeaderSize) {
        const uint8_t* header = input_.data() + consumed_;
        const uint32_t bodyLength = GetLE32(header + 4);
        if (bodyLength < FrameLimits::kMinBodySize || bodyLength > FrameLimits::kMaxBodySize) {
            ok = false;
            break;
        }
        // A 100-byte body needs 116 pending bytes; with fewer, the header stays in input_ and is
        // read again on the next call.
        if (PendingBytes() < FrameLimits::kHeaderSize + bodyLength) break; // wait for the rest

        // The body is unscrambled in a reused copy, so the pointer given to onBody holds only
        // until the next frame is processed.
        body_.assign(header + FrameLimits::kHeaderSize, header + FrameLimits::kHeaderSize + bodyLength);
        scrambler_.EncryptData(header[0], body_.data(), body_.size());
        const bool crcMatches = crc_.GetCRC(body_.data(), body_.size()) == GetLE32(header + 8);
        consumed_ += FrameLimits::kHeaderSize + bodyLength;
        if (crcMatches) {
            onBody(body_.data(), body_.size());
        } else {
            ++dropped_; // dropped silently; the frames behind it are still good
        }
    }

    // Frames ahead of the bad header in this chunk have already been delivered by now.
    if (!ok) {
        failed_ = true;
        input_.clear();
        input_.shrink_to_fit();
        consumed_ = 0;
        return false;
    }
    // Keep only the partial frame at the front.
    if (consumed_ > 0) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(consumed_));
        consumed_ = 0;
    }
    return true;
}

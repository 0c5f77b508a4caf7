/*
 * Holds the bounded cursor and the field encoders and decoders that packets are built from.
 * Encoding runs on positions: each writer returns the position after its field, which the next one
 * takes. Decoding runs on one cursor that moves with each successful read and remembers any
 * failure. Decoders can therefore read several fields in a row and check the cursor once at the
 * end.
 */
#include "protocol/PacketBase.h"

#include <cstring>

uint8_t CPacketCursor::Peek() {
    if (pos_ >= end_) {
        ok_ = false;
        return 0;
    }
    return *pos_;
}

const uint8_t* CPacketCursor::Take(size_t n) {
    // Once failed, the cursor refuses further reads even if enough bytes remain, so later fields
    // cannot be read from a wrong position.
    if (!ok_ || Remaining() < n) {
        ok_ = false;
        return nullptr;
    }
    const uint8_t* at = pos_;
    pos_ += n;
    return at;
}

// Returns 8, where a derived packet's first field goes. The body must already be sized, or nothing
// is stored.
size_t CPacketBase::Create() {
    size_t pos = WriteLong(0, category_);
    return WriteLong(pos, command_);
}

bool CPacketBase::SetPacket(CPacketCursor& cursor) {
    const uint32_t category = ReadLong(cursor);
    const uint32_t command = ReadLong(cursor);
    return cursor.IsOK() && category == category_ && command == command_;
}

bool CPacketBase::SetPacket(const void* body, size_t length) {
    CPacketCursor cursor(body, length);
    // Bytes left over behind the last field are not an error.
    return SetPacket(cursor) && cursor.IsOK();
}

// The outputs are written even on failure: a 6-byte body gives its category, a command of 0 and
// false.
bool CPacketBase::PeekHeader(const void* body, size_t length, uint32_t& category, uint32_t& command) {
    CPacketCursor cursor(body, length);
    category = ReadLong(cursor);
    command = ReadLong(cursor);
    return cursor.IsOK();
}

size_t CPacketBase::WriteByte(size_t pos, uint8_t value) {
    // A field that does not fit is skipped whole, yet the position still advances, so later fields
    // keep their offsets.
    if (pos + 1 > data_.size()) return pos + 1;
    data_[pos] = value;
    return pos + 1;
}

size_t CPacketBase::WriteWord(size_t pos, uint16_t value) {
    if (pos + 2 <= data_.size()) {
        data_[pos] = static_cast<uint8_t>(value >> 8);
        data_[pos + 1] = static_cast<uint8_t>(value);
    }
    return pos + 2;
}

size_t CPacketBase::WriteLong(size_t pos, uint32_t value) {
    if (pos + 4 <= data_.size()) {
        // Highest byte first: 0x01020304 is stored as 01 02 03 04.
        for (int i = 0; i < 4; ++i) data_[pos + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
    return pos + 4;
}

size_t CPacketBase::WriteData(size_t pos, const void* source, size_t length) {
    // With a null source the range keeps its earlier contents, zeros after a resize.
    if (source && pos + length <= data_.size()) std::memcpy(data_.data() + pos, source, length);
    return pos + length;
}

uint8_t CPacketBase::ReadByte(CPacketCursor& cursor) {
    const uint8_t* p = cursor.Take(1);
    return p ? p[0] : 0;
}

uint16_t CPacketBase::ReadWord(CPacketCursor& cursor) {
    const uint8_t* p = cursor.Take(2);
    return p ? static_cast<uint16_t>((p[0] << 8) | p[1]) : 0;
}

uint32_t CPacketBase::ReadLong(CPacketCursor& cursor) {
    const uint8_t* p = cursor.Take(4);
    // The 0 looks like a real value; the cursor's state tells them apart.
    if (!p) return 0;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool CPacketBase::ReadString(CPacketCursor& cursor, std::string& out) {
    out.clear();
    if (!cursor.IsOK()) return false;
    // Find the zero byte within the bytes left and within the length limit.
    const size_t limit =
        cursor.Remaining() < kMaxStringLength + 1 ? cursor.Remaining() : kMaxStringLength + 1;
    // Searches on a copy, so the real cursor stays put until the zero byte is found. The limit of
    // 1025 leaves room for 1024 characters and their zero.
    CPacketCursor probe = cursor;
    const uint8_t* start = probe.Take(limit);
    if (!start) {
        cursor.Fail();
        return false;
    }
    // Finds nothing when the text is too long, is cut off or no bytes remain; all three fail the
    // cursor.
    const void* zero = std::memchr(start, 0, limit);
    if (!zero) {
        cursor.Fail();
        return false;
    }
    const size_t length = static_cast<const uint8_t*>(zero) - start;
    out.assign(reinterpret_cast<const char*>(start), length);
    // The extra byte steps over the zero, so an empty text still uses one byte.
    cursor.Take(length + 1);
    return true;
}

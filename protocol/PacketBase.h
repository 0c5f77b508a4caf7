#pragma once
// Base of every packet: the 8-byte packet header (category, command), big-endian field encoders and
// bounded decoders, and the encoded body.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A read position inside one received body. Reads never pass the end; a read that would marks the
// cursor failed and yields zero or an empty value.
class CPacketCursor {
public:
    CPacketCursor(const void* data, size_t length)
        : pos_(static_cast<const uint8_t*>(data)), end_(pos_ + length) {}
    size_t Remaining() const { return static_cast<size_t>(end_ - pos_); }
    bool IsOK() const { return ok_; }
    void Fail() { ok_ = false; }
    // The byte at the cursor without moving; 0 (and failed) at the end.
    uint8_t Peek();
    // n bytes at the cursor, or null (and failed) when fewer remain.
    const uint8_t* Take(size_t n);

private:
    const uint8_t* pos_;
    const uint8_t* end_;
    bool ok_ = true;
};

class CPacketBase {
public:
    enum Category : uint32_t { CategorySystem = 1, CategoryAvatar = 2, CategoryScore = 3, CategoryAd = 5 };
    // Longest text a decoder accepts; the server's own limits are tighter.
    static constexpr size_t kMaxStringLength = 1024;
    // Most records a decoded list may hold.
    static constexpr size_t kMaxListEntries = 1000;

    CPacketBase(uint32_t category, uint32_t command) : category_(category), command_(command) {}
    virtual ~CPacketBase() = default;

    // Encodes the fields into the body and returns its size.
    virtual size_t Create();
    // Decodes from the cursor (starting at the packet header). False when the body is short, a size
    // check fails or the header names another packet; the fields are then not to be used.
    virtual bool SetPacket(CPacketCursor& cursor);
    // Decodes one whole body.
    bool SetPacket(const void* body, size_t length);

    const uint8_t* GetData() const { return data_.data(); }
    size_t GetDataSize() const { return data_.size(); }
    static constexpr size_t GetBasePacketSize() { return 8; }
    uint32_t GetCategory() const { return category_; }
    uint32_t GetCommand() const { return command_; }

    // Reads the category and command of a body without decoding it; false for a body under 8 bytes.
    static bool PeekHeader(const void* body, size_t length, uint32_t& category, uint32_t& command);

protected:
    // Resizes the body to size zero bytes; call before the base Create().
    void ResizeData(size_t size) { data_.assign(size, 0); }
    size_t WriteByte(size_t pos, uint8_t value);
    size_t WriteWord(size_t pos, uint16_t value);
    size_t WriteLong(size_t pos, uint32_t value);
    size_t WriteData(size_t pos, const void* source, size_t length);
    // The text and its zero byte.
    size_t WriteString(size_t pos, const std::string& text) {
        return WriteData(pos, text.c_str(), text.size() + 1);
    }
    static size_t StringSize(const std::string& text) { return text.size() + 1; }

    static uint8_t ReadByte(CPacketCursor& cursor);
    static uint16_t ReadWord(CPacketCursor& cursor);
    static uint32_t ReadLong(CPacketCursor& cursor);
    static int32_t ReadSignedLong(CPacketCursor& cursor) { return static_cast<int32_t>(ReadLong(cursor)); }
    // A zero-ended text of at most kMaxStringLength bytes; replaces out.
    static bool ReadString(CPacketCursor& cursor, std::string& out);

private:
    uint32_t category_;
    uint32_t command_;
    std::vector<uint8_t> data_;
};

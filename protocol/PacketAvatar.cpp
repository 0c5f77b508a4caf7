/*
 * Encodes and decodes avatar data as zero-ended texts and big-endian longs. The two list packets
 * first add up their exact size, then write the entries and leave one zero byte as the end mark.
 * Their decoders clear the old list and read entries until they meet that byte where the next
 * friend ID would start. A failed decode can leave the entries read so far, so the result must be
 * checked before the list is used.
 */
#include "protocol/PacketAvatar.h"

size_t CPacketAvatarSetAvatarInfo::Create(const std::string& accountID, const std::string& nickname,
                                          int32_t type) {
    accountID_ = accountID;
    nickname_ = nickname;
    type_ = type;
    return Create();
}

size_t CPacketAvatarSetAvatarInfo::Create() {
    // The last 4 bytes hold the type; the string sizes include their zero bytes.
    ResizeData(GetBasePacketSize() + StringSize(accountID_) + StringSize(nickname_) + 4);
    size_t pos = WriteString(CPacketBase::Create(), accountID_);
    pos = WriteString(pos, nickname_);
    return WriteLong(pos, static_cast<uint32_t>(type_));
}

bool CPacketAvatarSetAvatarInfo::SetPacket(CPacketCursor& cursor) {
    if (!CPacketBase::SetPacket(cursor) || !ReadString(cursor, accountID_) || !ReadString(cursor, nickname_))
        return false;
    type_ = ReadSignedLong(cursor);
    return cursor.IsOK();
}

size_t CPacketAvatarReqInfo::Create() {
    // The extra byte is the empty text that ends the list, so an empty list takes 9 bytes.
    size_t size = GetBasePacketSize() + 1;
    for (const std::string& id : friendIDs_) size += StringSize(id);
    ResizeData(size);
    size_t pos = CPacketBase::Create();
    for (const std::string& id : friendIDs_) pos = WriteString(pos, id);
    return pos + 1; // the zero fill ends the list
}

bool CPacketAvatarReqInfo::SetPacket(CPacketCursor& cursor) {
    friendIDs_.clear();
    if (!CPacketBase::SetPacket(cursor)) return false;
    // At the end of the body Peek also returns 0 but fails the cursor, so a list without its end
    // mark leaves the loop and is refused by the Take below.
    while (cursor.Peek() != 0) {
        // Tested before reading another entry: exactly 1000 entries pass, a 1001st fails the
        // packet.
        if (friendIDs_.size() >= kMaxListEntries) {
            cursor.Fail();
            return false;
        }
        std::string id;
        if (!ReadString(cursor, id)) return false;
        friendIDs_.push_back(std::move(id));
    }
    return cursor.Take(1) != nullptr;
}

void CPacketAvatarResInfo::AddInfo(const std::string& friendID, const std::string& nickname, int32_t type,
                                   int32_t score) {
    infos_.push_back(AvatarResInfo{friendID, nickname, type, score});
}

size_t CPacketAvatarResInfo::Create() {
    size_t size = GetBasePacketSize() + 1;
    // The 10 is two zero bytes and two longs. An ID of 2 and a nickname of 3 characters give 2 + 3
    // + 10 = 15 bytes.
    for (const AvatarResInfo& info : infos_) size += info.friendID.size() + info.nickname.size() + 10;
    ResizeData(size);
    size_t pos = CPacketBase::Create();
    for (const AvatarResInfo& info : infos_) {
        pos = WriteString(pos, info.friendID);
        pos = WriteString(pos, info.nickname);
        pos = WriteLong(pos, static_cast<uint32_t>(info.type));
        pos = WriteLong(pos, static_cast<uint32_t>(info.score));
    }
    // Counts the end mark, already zero from the resize.
    return pos + 1;
}

bool CPacketAvatarResInfo::SetPacket(CPacketCursor& cursor) {
    infos_.clear();
    if (!CPacketBase::SetPacket(cursor)) return false;
    while (cursor.Peek() != 0) {
        if (infos_.size() >= kMaxListEntries) {
            cursor.Fail();
            return false;
        }
        AvatarResInfo info;
        if (!ReadString(cursor, info.friendID) || !ReadString(cursor, info.nickname)) return false;
        info.type = ReadSignedLong(cursor);
        info.score = ReadSignedLong(cursor);
        // The longs yield 0 when the body runs out, so this check keeps a cut-off record out of
        // the list.
        if (!cursor.IsOK()) return false;
        infos_.push_back(std::move(info));
    }
    // Consumes the end mark, leaving the cursor behind the list.
    return cursor.Take(1) != nullptr;
}

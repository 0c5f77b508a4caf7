/*
 * Builds and parses the bodies of the system packets. The Create overloads with arguments store
 * their values and hand over to the plain Create, which sizes the buffer, has the base write its
 * part and appends the fields at the position returned. SetPacket mirrors that: the base's step
 * first, then the fields in the same order, with false as soon as the base or a text fails.
 */
#include "protocol/PacketSystem.h"

size_t CPacketSystemAcceptConnect::Create() {
    // There is no body, so the base size is the whole packet.
    ResizeData(GetBasePacketSize());
    return CPacketBase::Create();
}

size_t CPacketSystemReqMakeAccount::Create(int32_t osType) {
    osType_ = osType;
    return Create();
}

size_t CPacketSystemReqMakeAccount::Create() {
    ResizeData(GetBasePacketSize() + 4);
    // The value travels as an unsigned long and comes back through ReadSignedLong, so a negative
    // one survives: -1 goes out as 0xFFFFFFFF.
    return WriteLong(CPacketBase::Create(), osType_);
}

bool CPacketSystemReqMakeAccount::SetPacket(CPacketCursor& cursor) {
    if (!CPacketBase::SetPacket(cursor)) return false;
    osType_ = ReadSignedLong(cursor);
    return cursor.IsOK();
}

size_t CPacketSystemResMakeAccount::Create(const std::string& accountID, const std::string& friendID) {
    accountID_ = accountID;
    friendID_ = friendID;
    return Create();
}

size_t CPacketSystemResMakeAccount::Create() {
    // Both texts count in the size before either is written; leaving one out would make the buffer
    // too short for the second write.
    ResizeData(GetBasePacketSize() + StringSize(accountID_) + StringSize(friendID_));
    size_t pos = CPacketBase::Create();
    pos = WriteString(pos, accountID_);
    return WriteString(pos, friendID_);
}

bool CPacketSystemResMakeAccount::SetPacket(CPacketCursor& cursor) {
    // The && chain stops at the first failure, so the friend ID is not read from a wrong position
    // after a bad account ID.
    return CPacketBase::SetPacket(cursor) && ReadString(cursor, accountID_) && ReadString(cursor, friendID_);
}

size_t CPacketSystemReqCheckFriendID::Create(const std::string& friendID) {
    friendID_ = friendID;
    return Create();
}

size_t CPacketSystemReqCheckFriendID::Create() {
    ResizeData(GetBasePacketSize() + StringSize(friendID_));
    return WriteString(CPacketBase::Create(), friendID_);
}

bool CPacketSystemReqCheckFriendID::SetPacket(CPacketCursor& cursor) {
    return CPacketBase::SetPacket(cursor) && ReadString(cursor, friendID_);
}

size_t CPacketSystemResCheckFriendID::Create(int32_t result, const char* nickname) {
    result_ = result;
    // Building a std::string from a null pointer is undefined, hence the test before the
    // assignment.
    nickname_ = nickname ? nickname : "";
    return Create();
}

size_t CPacketSystemResCheckFriendID::Create() {
    ResizeData(GetBasePacketSize() + StringSize(nickname_) + 4);
    // The nickname precedes the result on the wire, although Create takes them the other way
    // round; SetPacket relies on this order.
    size_t pos = WriteString(CPacketBase::Create(), nickname_);
    return WriteLong(pos, static_cast<uint32_t>(result_));
}

bool CPacketSystemResCheckFriendID::SetPacket(CPacketCursor& cursor) {
    if (!CPacketBase::SetPacket(cursor) || !ReadString(cursor, nickname_)) return false;
    result_ = ReadSignedLong(cursor);
    return cursor.IsOK();
}

size_t CPacketSystemSendAppIconClick::Create(int32_t screenType, int32_t appNo, int32_t osType) {
    screenType_ = screenType;
    appNo_ = appNo;
    osType_ = osType;
    return Create();
}

size_t CPacketSystemSendAppIconClick::Create() {
    ResizeData(GetBasePacketSize() + 12);
    size_t pos = WriteLong(CPacketBase::Create(), static_cast<uint32_t>(screenType_));
    pos = WriteLong(pos, static_cast<uint32_t>(appNo_));
    return WriteLong(pos, static_cast<uint32_t>(osType_));
}

bool CPacketSystemSendAppIconClick::SetPacket(CPacketCursor& cursor) {
    if (!CPacketBase::SetPacket(cursor)) return false;
    // Three longs in the order Create wrote them. They are the same size, so a swapped pair would
    // still parse and merely land in the wrong fields.
    screenType_ = ReadSignedLong(cursor);
    appNo_ = ReadSignedLong(cursor);
    osType_ = ReadSignedLong(cursor);
    return cursor.IsOK();
}

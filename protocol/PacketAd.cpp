/*
 * Encodes and decodes the ad packets as the common header followed by zero, one or two longs. Each
 * encoder sizes the body first, then writes from the position the base returns.
 */
#include "protocol/PacketAd.h"

size_t CPacketAdReqByApp::Create(int32_t osType, int32_t appNo) {
    osType_ = osType;
    appNo_ = appNo;
    return Create();
}

size_t CPacketAdReqByApp::Create() {
    // The body must be sized first, as writes past its end are skipped. The header fills bytes 0
    // to 7, the OS type 8 to 11 and the app number 12 to 15.
    ResizeData(GetBasePacketSize() + 8);
    size_t pos = WriteLong(CPacketBase::Create(), static_cast<uint32_t>(osType_));
    return WriteLong(pos, static_cast<uint32_t>(appNo_));
}

bool CPacketAdReqByApp::SetPacket(CPacketCursor& cursor) {
    if (!CPacketBase::SetPacket(cursor)) return false;
    osType_ = ReadSignedLong(cursor);
    appNo_ = ReadSignedLong(cursor);
    // A short body makes the reads yield 0, so only the cursor tells a missing field from a real
    // zero.
    return cursor.IsOK();
}

size_t CPacketAdResValue::Create(int32_t value) {
    value_ = value;
    return Create();
}

size_t CPacketAdResValue::Create() {
    ResizeData(GetBasePacketSize() + 4);
    return WriteLong(CPacketBase::Create(), static_cast<uint32_t>(value_));
}

bool CPacketAdResValue::SetPacket(CPacketCursor& cursor) {
    if (!CPacketBase::SetPacket(cursor)) return false;
    value_ = ReadSignedLong(cursor);
    return cursor.IsOK();
}

size_t CPacketAdReqRefreshTime::Create() {
    ResizeData(GetBasePacketSize());
    return CPacketBase::Create();
}

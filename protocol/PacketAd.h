/*
 * Defines the ad requests and answers on top of two shared layouts. The layout classes do the
 * encoding and decoding, while the small classes derived from them supply a command number and a
 * getter that interprets the value. A sender fills a packet through Create; a receiver constructs
 * the class matching the command and calls SetPacket, which refuses a body carrying another
 * category or command.
 */
#pragma once
// Ad packets: whether two ad networks may be shown, and how often ads refresh.
#include "protocol/PacketBase.h"

// Each answer's number is its request's plus one. The numbers travel in the packet header, so both
// ends must agree on them.
enum AdCommand : uint32_t {
    AdCmdReqEnableGameFeat = 1,
    AdCmdResEnableGameFeat = 2,
    AdCmdReqEnableIMobileIconAd = 3,
    AdCmdResEnableIMobileIconAd = 4,
    AdCmdReqRefreshTime = 5,
    AdCmdResRefreshTime = 6,
};

// OS type and app number; the two ad-switch requests share it.
class CPacketAdReqByApp : public CPacketBase {
public:
    // Stores the fields, then encodes them; the overload without arguments encodes what is already
    // stored.
    size_t Create(int32_t osType, int32_t appNo);
    size_t Create() override;
    // This override would hide the base's overload for a whole body; the using line below keeps it
    // callable.
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    int32_t GetOSType() const { return osType_; }
    int32_t GetAppNo() const { return appNo_; }

protected:
    // Protected, so the layout can only be built through a class that fixes the command.
    explicit CPacketAdReqByApp(uint32_t command) : CPacketBase(CategoryAd, command) {}

private:
    int32_t osType_ = 0;
    int32_t appNo_ = 0;
};

// One long after the header; the three ad answers share it.
class CPacketAdResValue : public CPacketBase {
public:
    size_t Create(int32_t value);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;

protected:
    explicit CPacketAdResValue(uint32_t command) : CPacketBase(CategoryAd, command) {}
    // Stays 0 until created or decoded, so the switches read as off by default.
    int32_t value_ = 0;
};

class CPacketAdReqEnableGameFeat : public CPacketAdReqByApp {
public:
    CPacketAdReqEnableGameFeat() : CPacketAdReqByApp(AdCmdReqEnableGameFeat) {}
};

class CPacketAdResEnableGameFeat : public CPacketAdResValue {
public:
    CPacketAdResEnableGameFeat() : CPacketAdResValue(AdCmdResEnableGameFeat) {}
    // Any non-zero value counts as on, including negative ones.
    bool isEnableGameFeat() const { return value_ != 0; }
};

class CPacketAdReqEnableIMobileIconAd : public CPacketAdReqByApp {
public:
    CPacketAdReqEnableIMobileIconAd() : CPacketAdReqByApp(AdCmdReqEnableIMobileIconAd) {}
};

class CPacketAdResEnableIMobileIconAd : public CPacketAdResValue {
public:
    CPacketAdResEnableIMobileIconAd() : CPacketAdResValue(AdCmdResEnableIMobileIconAd) {}
    bool isEnable() const { return value_ != 0; }
};

// Carries no fields, so the base's decoder, which checks just the header, is enough.
class CPacketAdReqRefreshTime : public CPacketBase {
public:
    CPacketAdReqRefreshTime() : CPacketBase(CategoryAd, AdCmdReqRefreshTime) {}
    size_t Create() override;
};

class CPacketAdResRefreshTime : public CPacketAdResValue {
public:
    CPacketAdResRefreshTime() : CPacketAdResValue(AdCmdResRefreshTime) {}
    // The value as received, with no range check; it can be zero or negative.
    int32_t GetRefreshTime() const { return value_; }
};

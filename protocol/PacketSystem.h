/*
 * Declares the system packets as thin classes over a common base: the constructor fixes category
 * and command, the members hold the body. The Create overload with arguments fills the members and
 * builds the packet in one call, while the plain Create builds it from whatever the members hold.
 * After SetPacket has returned true the getters give the received values.
 */
#pragma once
// System packets: accept, account making, friend ID look-up, app-icon taps.
#include "protocol/PacketBase.h"

// The values are explicit and leave out 2 and 3, so the entries must not be renumbered to close
// the gap: both ends have to agree on them.
enum SystemCommand : uint32_t {
    SystemCmdAcceptConnect = 1,
    SystemCmdReqMakeAccount = 4,
    SystemCmdResMakeAccount = 5,
    SystemCmdReqCheckFriendID = 6,
    SystemCmdResCheckFriendID = 7,
    SystemCmdSendAppIconClick = 8,
};

// Sent by the server as soon as it has accepted a connection; anything after the header is ignored.
class CPacketSystemAcceptConnect : public CPacketBase {
public:
    CPacketSystemAcceptConnect() : CPacketBase(CategorySystem, SystemCmdAcceptConnect) {}
    // No SetPacket is declared here, so the base's version does the reading.
    size_t Create() override;
};

class CPacketSystemReqMakeAccount : public CPacketBase {
public:
    CPacketSystemReqMakeAccount() : CPacketBase(CategorySystem, SystemCmdReqMakeAccount) {}
    size_t Create(int32_t osType);
    // Called without the overload above, this sends the member's current value, which is 0 in a
    // new packet.
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    int32_t GetOSType() const { return osType_; }

private:
    int32_t osType_ = 0;
};

class CPacketSystemResMakeAccount : public CPacketBase {
public:
    CPacketSystemResMakeAccount() : CPacketBase(CategorySystem, SystemCmdResMakeAccount) {}
    size_t Create(const std::string& accountID, const std::string& friendID);
    size_t Create() override;
    // A false return can leave the account ID already replaced and the friend ID still old, since
    // they are read one after the other.
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    const std::string& GetAccountID() const { return accountID_; }
    const std::string& GetFriendID() const { return friendID_; }

private:
    std::string accountID_;
    std::string friendID_;
};

class CPacketSystemReqCheckFriendID : public CPacketBase {
public:
    CPacketSystemReqCheckFriendID() : CPacketBase(CategorySystem, SystemCmdReqCheckFriendID) {}
    size_t Create(const std::string& friendID);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    // Holds the ID to send after Create, or the received one after SetPacket.
    const std::string& GetFriendID() const { return friendID_; }

private:
    std::string friendID_;
};

class CPacketSystemResCheckFriendID : public CPacketBase {
public:
    CPacketSystemResCheckFriendID() : CPacketBase(CategorySystem, SystemCmdResCheckFriendID) {}
    // A null nickname is written as an empty text.
    size_t Create(int32_t result, const char* nickname);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    const std::string& GetNickname() const { return nickname_; }
    // A new packet also reports 0 here, so the value means something only after a successful
    // SetPacket or a Create with arguments.
    int32_t GetResult() const { return result_; }

private:
    std::string nickname_;
    int32_t result_ = 0;
};

// A fixed-size packet: its body is three longs, 12 bytes, whatever the values.
class CPacketSystemSendAppIconClick : public CPacketBase {
public:
    CPacketSystemSendAppIconClick() : CPacketBase(CategorySystem, SystemCmdSendAppIconClick) {}
    size_t Create(int32_t screenType, int32_t appNo, int32_t osType);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    int32_t GetScreenType() const { return screenType_; }
    int32_t GetAppNo() const { return appNo_; }
    int32_t GetOSType() const { return osType_; }

private:
    int32_t screenType_ = 0;
    int32_t appNo_ = 0;
    int32_t osType_ = 0;
};

#pragma once
// Avatar packets: storing the player's avatar and reading other players' avatars.
#include "protocol/PacketBase.h"
#include "protocol/PacketRecords.h"

enum AvatarCommand : uint32_t {
    AvatarCmdSetAvatarInfo = 1,
    AvatarCmdReqInfo = 2,
    AvatarCmdResInfo = 3,
};

class CPacketAvatarSetAvatarInfo : public CPacketBase {
public:
    CPacketAvatarSetAvatarInfo() : CPacketBase(CategoryAvatar, AvatarCmdSetAvatarInfo) {}
    size_t Create(const std::string& accountID, const std::string& nickname, int32_t type);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    const std::string& GetAccountID() const { return accountID_; }
    const std::string& GetNickname() const { return nickname_; }
    int32_t GetType() const { return type_; }

private:
    std::string accountID_;
    std::string nickname_;
    int32_t type_ = 0;
};

// Friend IDs, ended by an empty text. An empty friend ID cannot be sent: it would end the list.
class CPacketAvatarReqInfo : public CPacketBase {
public:
    CPacketAvatarReqInfo() : CPacketBase(CategoryAvatar, AvatarCmdReqInfo) {}
    void AddFriendID(const std::string& friendID) { friendIDs_.push_back(friendID); }
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    const std::vector<std::string>& GetFriendID() const { return friendIDs_; }

private:
    std::vector<std::string> friendIDs_;
};

// Avatar records, ended by an empty text.
class CPacketAvatarResInfo : public CPacketBase {
public:
    CPacketAvatarResInfo() : CPacketBase(CategoryAvatar, AvatarCmdResInfo) {}
    void AddInfo(const std::string& friendID, const std::string& nickname, int32_t type, int32_t score);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    const std::vector<AvatarResInfo>& GetAvatarResInfo() const { return infos_; }

private:
    std::vector<AvatarResInfo> infos_;
};

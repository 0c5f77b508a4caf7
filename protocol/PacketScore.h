/*
 * Declares the three score packets, which differ in their command number and in the fields they
 * add to the common base. A sender calls Create with the values, or for the ranking answer AddInfo
 * and AddInfoCoinCount followed by the plain Create. A receiver calls SetPacket and uses the
 * getters once it has returned true.
 */
#pragma once
// Score packets: sending the player's score and reading the two rankings.
#include "protocol/PacketBase.h"
#include "protocol/PacketRecords.h"

// These numbers repeat those of other categories (1 is also a system command), so a command
// identifies a packet only together with its category.
enum ScoreCommand : uint32_t {
    ScoreCmdSendScore = 1,
    ScoreCmdReqRanking = 2,
    ScoreCmdResRanking = 3,
};

class CPacketScoreSendScore : public CPacketBase {
public:
    CPacketScoreSendScore() : CPacketBase(CategoryScore, ScoreCmdSendScore) {}
    size_t Create(const std::string& accountID, int32_t score, int32_t firstTime, int32_t coinCount);
    size_t Create() override;
    // Declaring this override hides the base's other SetPacket overloads; the using line makes
    // them callable on this class again.
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    const std::string& GetAccountID() const { return accountID_; }
    int32_t GetScore() const { return score_; }
    int32_t GetFirstTime() const { return firstTime_; }
    int32_t GetCoinCount() const { return coinCount_; }

private:
    std::string accountID_;
    int32_t score_ = 0;
    int32_t firstTime_ = 0;
    int32_t coinCount_ = 0;
};

class CPacketScoreReqRanking : public CPacketBase {
public:
    CPacketScoreReqRanking() : CPacketBase(CategoryScore, ScoreCmdReqRanking) {}
    size_t Create(const std::string& accountID);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    const std::string& GetAccountID() const { return accountID_; }

private:
    std::string accountID_;
};

// The time ranking, then the coin ranking, each a counted list.
class CPacketScoreResRanking : public CPacketBase {
public:
    CPacketScoreResRanking() : CPacketBase(CategoryScore, ScoreCmdResRanking) {}
    // Entries go out in the order they were added, with the rank as given; nothing is sorted.
    // Create leaves the lists filled, so adding to a packet already built extends its old entries.
    void AddInfo(const std::string& friendID, const std::string& nickname, int32_t avatarType, int32_t score,
                 int32_t rank);
    void AddInfoCoinCount(const std::string& friendID, const std::string& nickname, int32_t avatarType,
                          int32_t score, int32_t rank);
    size_t Create() override;
    bool SetPacket(CPacketCursor& cursor) override;
    using CPacketBase::SetPacket;
    // Refers to the packet's own list, which a later SetPacket clears and refills.
    const std::vector<ScoreResRankingInfo>& GetScoreResRankingInfo() const { return timeRanking_; }
    const std::vector<ScoreResRankingInfo>& GetScoreResRankingInfoCoinCount() const { return coinRanking_; }

private:
    std::vector<ScoreResRankingInfo> timeRanking_;
    std::vector<ScoreResRankingInfo> coinRanking_;
};

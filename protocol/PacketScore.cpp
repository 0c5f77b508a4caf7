/*
 * Builds and parses the bodies of the score packets. For sending, the fields are stored first, by
 * the Create overload with arguments or by the AddInfo calls; the plain Create then sizes the
 * buffer, lets the base write its part and appends the fields from the position the base returns.
 * For receiving, SetPacket runs the base's step and then reads the fields in the order Create
 * wrote them. Size sum, write order and read order describe one layout, so a change to one needs
 * the same change in the others.
 */
#include "protocol/PacketScore.h"

namespace {
// Two zero bytes and three longs: the smallest ranking record on the wire.
constexpr size_t kMinRankingRecordSize = 14;

// A friend ID of 3 bytes and a nickname of 2 take 3 + 2 + 14 = 19 bytes.
size_t RankingRecordSize(const ScoreResRankingInfo& info) {
    return info.friendID.size() + info.nickname.size() + kMinRankingRecordSize;
}
} // namespace

size_t CPacketScoreSendScore::Create(const std::string& accountID, int32_t score, int32_t firstTime,
                                     int32_t coinCount) {
    accountID_ = accountID;
    score_ = score;
    firstTime_ = firstTime;
    coinCount_ = coinCount;
    return Create();
}

size_t CPacketScoreSendScore::Create() {
    // The 12 is the three longs below at 4 bytes apiece. The resize comes first because the writes
    // address the buffer by position.
    ResizeData(GetBasePacketSize() + StringSize(accountID_) + 12);
    size_t pos = WriteString(CPacketBase::Create(), accountID_);
    pos = WriteLong(pos, static_cast<uint32_t>(score_));
    pos = WriteLong(pos, static_cast<uint32_t>(firstTime_));
    return WriteLong(pos, static_cast<uint32_t>(coinCount_));
}

bool CPacketScoreSendScore::SetPacket(CPacketCursor& cursor) {
    if (!CPacketBase::SetPacket(cursor) || !ReadString(cursor, accountID_)) return false;
    // The three reads are not tested singly; IsOK at the end answers for them together. On false
    // some fields may already have changed, so their values must not be used.
    score_ = ReadSignedLong(cursor);
    firstTime_ = ReadSignedLong(cursor);
    coinCount_ = ReadSignedLong(cursor);
    return cursor.IsOK();
}

size_t CPacketScoreReqRanking::Create(const std::string& accountID) {
    accountID_ = accountID;
    return Create();
}

size_t CPacketScoreReqRanking::Create() {
    ResizeData(GetBasePacketSize() + StringSize(accountID_));
    return WriteString(CPacketBase::Create(), accountID_);
}

bool CPacketScoreReqRanking::SetPacket(CPacketCursor& cursor) {
    return CPacketBase::SetPacket(cursor) && ReadString(cursor, accountID_);
}

void CPacketScoreResRanking::AddInfo(const std::string& friendID, const std::string& nickname,
                                     int32_t avatarType, int32_t score, int32_t rank) {
    timeRanking_.push_back(ScoreResRankingInfo{friendID, nickname, avatarType, score, rank});
}

void CPacketScoreResRanking::AddInfoCoinCount(const std::string& friendID, const std::string& nickname,
                                              int32_t avatarType, int32_t score, int32_t rank) {
    coinRanking_.push_back(ScoreResRankingInfo{friendID, nickname, avatarType, score, rank});
}

size_t CPacketScoreResRanking::Create() {
    // The 8 is the two list counts, which are written even when a list is empty.
    size_t size = GetBasePacketSize() + 8;
    for (const auto& info : timeRanking_) size += RankingRecordSize(info);
    for (const auto& info : coinRanking_) size += RankingRecordSize(info);
    ResizeData(size);
    size_t pos = CPacketBase::Create();
    // The reader tells the lists apart by position alone, so the time ranking has to come first
    // here and in SetPacket.
    for (const auto* list : {&timeRanking_, &coinRanking_}) {
        pos = WriteLong(pos, static_cast<uint32_t>(list->size()));
        for (const auto& info : *list) {
            pos = WriteString(pos, info.friendID);
            pos = WriteString(pos, info.nickname);
            pos = WriteLong(pos, static_cast<uint32_t>(info.avatarType));
            pos = WriteLong(pos, static_cast<uint32_t>(info.score));
            pos = WriteLong(pos, static_cast<uint32_t>(info.rank));
        }
    }
    return pos;
}

bool CPacketScoreResRanking::SetPacket(CPacketCursor& cursor) {
    // Clearing before the base's step means a reused packet keeps no old entries, even if that
    // step fails.
    timeRanking_.clear();
    coinRanking_.clear();
    if (!CPacketBase::SetPacket(cursor)) return false;
    for (auto* list : {&timeRanking_, &coinRanking_}) {
        // Read unsigned, a negative count becomes a huge one and is refused. Dividing the bytes
        // left avoids the overflow a multiplied count could cause: with 30 bytes left, 30 / 14 =
        // 2, so a count of 3 fails.
        const uint32_t count = ReadLong(cursor);
        // A count the bytes left cannot hold is refused before anything is reserved.
        if (!cursor.IsOK() || count > kMaxListEntries || count > cursor.Remaining() / kMinRankingRecordSize) {
            cursor.Fail();
            return false;
        }
        list->reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            ScoreResRankingInfo info;
            if (!ReadString(cursor, info.friendID) || !ReadString(cursor, info.nickname)) return false;
            info.avatarType = ReadSignedLong(cursor);
            info.score = ReadSignedLong(cursor);
            info.rank = ReadSignedLong(cursor);
            // Tested before push_back so that a half-read record is not added; the records before
            // it stay in the list although the call returns false.
            if (!cursor.IsOK()) return false;
            list->push_back(std::move(info));
        }
    }
    return true;
}

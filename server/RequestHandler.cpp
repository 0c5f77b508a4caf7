/*
 * Answers one game request: Handle reads the category and command from the body's header and
 * passes the body to the matching method, which parses it, checks its fields, calls the store or
 * reads the configuration, and returns a RequestResult. Failures at any of these steps come back
 * as a refusal with a short summary instead of a reply. NeedsStore, Writes and LockOrder classify
 * a body without running it, so they must stay in step with the dispatch in Handle. The one answer
 * kept between requests is the ranking frame, which is reused while the store's change token stays
 * the same.
 */
#include "server/RequestHandler.h"

#include "protocol/FrameCodec.h"
#include "protocol/PacketAd.h"
#include "protocol/PacketAvatar.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "protocol/ScoreRanges.h"
#include "server/IdGenerator.h"

namespace {
// Copies the bytes out because the packet is a local of the calling method, while the reply has to
// outlive it.
std::vector<uint8_t> BodyOf(const CPacketBase& packet) {
    return std::vector<uint8_t>(packet.GetData(), packet.GetData() + packet.GetDataSize());
}

RequestResult Refused(const char* what) {
    RequestResult result;
    result.summary = std::string(what) + " refused";
    return result;
}

// The reply stays empty for requests that are served without an answer body: icon clicks, avatar
// changes and scores. Ranking leaves it empty too and fills framed instead.
RequestResult Served(std::string summary, std::vector<uint8_t> reply = {}) {
    RequestResult result;
    result.served = true;
    result.reply = std::move(reply);
    result.summary = std::move(summary);
    return result;
}

// Well-formed UTF-8 without zero bytes.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t code = 0;
        if (c < 0x80) {
            if (c == 0) return false;
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end of the text before text[i + k] is read: a two-byte
        // lead at the last index has i + 1 equal to the size.
        if (i + extra >= text.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Indexed by the number of continuation bytes, this is the smallest code that needs that
        // length. C0 80 decodes to 0, below 0x80, so an overlong zero byte is refused; E3 81 82
        // decodes to 0x3042, above 0x800, and passes. Surrogates and codes past 0x10FFFF fail on
        // the same line.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}
} // namespace

// The limit counts bytes, not characters, so a name in a three-byte script reaches it with a third
// of the letters. An empty nickname is valid.
bool RequestHandler::IsValidNickname(const std::string& nickname) {
    return nickname.size() <= kMaxNicknameBytes && IsUtf8(nickname);
}

// False also for a body whose header can't be read, since Handle refuses that without a store. An
// unknown category counts as needing one.
bool RequestHandler::NeedsStore(const uint8_t* body, size_t length) {
    uint32_t category = 0, command = 0;
    return CPacketBase::PeekHeader(body, length, category, command) && category != CPacketBase::CategoryAd;
}

// Lists the commands whose methods call a changing store function: CreateAccount,
// RecordAppIconClick, SetAvatarInfo and SubmitScore. A new command that writes has to be added
// here as well as in Handle.
bool RequestHandler::Writes(const uint8_t* body, size_t length) {
    uint32_t category = 0, command = 0;
    if (!CPacketBase::PeekHeader(body, length, category, command)) return false;
    return (category == CPacketBase::CategorySystem &&
            (command == SystemCmdReqMakeAccount || command == SystemCmdSendAppIconClick)) ||
           (category == CPacketBase::CategoryAvatar && command == AvatarCmdSetAvatarInfo) ||
           (category == CPacketBase::CategoryScore && command == ScoreCmdSendScore);
}

// Gives the account ID for the two writes that name an existing account, and an empty string for
// other requests or a packet that does not parse. The ID's format is not checked here; the methods
// that handle these requests do that.
std::string RequestHandler::LockOrder(const uint8_t* body, size_t length) {
    uint32_t category = 0, command = 0;
    if (!CPacketBase::PeekHeader(body, length, category, command)) return {};
    if (category == CPacketBase::CategoryScore && command == ScoreCmdSendScore) {
        CPacketScoreSendScore request;
        return request.SetPacket(body, length) ? request.GetAccountID() : std::string();
    }
    if (category == CPacketBase::CategoryAvatar && command == AvatarCmdSetAvatarInfo) {
        CPacketAvatarSetAvatarInfo request;
        return request.SetPacket(body, length) ? request.GetAccountID() : std::string();
    }
    return {};
}

RequestResult RequestHandler::Handle(const uint8_t* body, size_t length) {
    uint32_t category = 0, command = 0;
    if (!CPacketBase::PeekHeader(body, length, category, command)) return Refused("short body");
    // The system, avatar and score methods use store_ without testing it, so this check has to
    // come before the dispatch. Ad requests pass it and are answered from config_ alone.
    if (!store_ && NeedsStore(body, length)) return Refused("no store for request");
    switch (category) {
    case CPacketBase::CategorySystem:
        if (command == SystemCmdReqMakeAccount) return MakeAccount(body, length);
        if (command == SystemCmdReqCheckFriendID) return CheckFriendID(body, length);
        if (command == SystemCmdSendAppIconClick) return AppIconClick(body, length);
        break;
    case CPacketBase::CategoryAvatar:
        if (command == AvatarCmdSetAvatarInfo) return SetAvatarInfo(body, length);
        if (command == AvatarCmdReqInfo) return AvatarInfo(body, length);
        break;
    case CPacketBase::CategoryScore:
        if (command == ScoreCmdSendScore) return SendScore(body, length);
        if (command == ScoreCmdReqRanking) return Ranking(body, length);
        break;
    case CPacketBase::CategoryAd:
        if (command == AdCmdReqEnableGameFeat) return AdSwitch(body, length, true);
        if (command == AdCmdReqEnableIMobileIconAd) return AdSwitch(body, length, false);
        if (command == AdCmdReqRefreshTime) return AdRefreshTime(body, length);
        break;
    default:
        break;
    }
    return Refused("unknown request");
}

RequestResult RequestHandler::MakeAccount(const uint8_t* body, size_t length) {
    CPacketSystemReqMakeAccount request;
    if (!request.SetPacket(body, length)) return Refused("make-account");
    std::string accountID, friendID;
    if (!store_->CreateAccount(request.GetOSType(), accountID, friendID)) return Refused("make-account");
    CPacketSystemResMakeAccount answer;
    answer.Create(accountID, friendID);
    return Served("make-account friend=" + friendID, BodyOf(answer));
}

RequestResult RequestHandler::CheckFriendID(const uint8_t* body, size_t length) {
    CPacketSystemReqCheckFriendID request;
    if (!request.SetPacket(body, length)) return Refused("check-friend-id");
    std::optional<PlayerProfile> found;
    // An ID of the wrong format can't belong to a player, so it is answered as unknown without a
    // query and not refused.
    if (IsFriendIDFormat(request.GetFriendID())) found = store_->FindByFriendID(request.GetFriendID());
    CPacketSystemResCheckFriendID answer;
    answer.Create(found ? 1 : 0, found ? found->nickname.c_str() : "");
    return Served(std::string("check-friend-id ") + (found ? "found" : "unknown"), BodyOf(answer));
}

RequestResult RequestHandler::AppIconClick(const uint8_t* body, size_t length) {
    CPacketSystemSendAppIconClick request;
    if (!request.SetPacket(body, length)) return Refused("app-icon-click");
    if (!store_->RecordAppIconClick(request.GetScreenType(), request.GetAppNo(), request.GetOSType()))
        return Refused("app-icon-click");
    return Served("app-icon-click screen=" + std::to_string(request.GetScreenType()) +
                  " app=" + std::to_string(request.GetAppNo()));
}

RequestResult RequestHandler::SetAvatarInfo(const uint8_t* body, size_t length) {
    CPacketAvatarSetAvatarInfo request;
    // SetPacket has to come first, as the getters are only meaningful after a successful parse.
    // Types run from 0 to kMaxAvatarType - 1.
    if (!request.SetPacket(body, length) || !IsAccountIDFormat(request.GetAccountID()) ||
        !IsValidNickname(request.GetNickname()) || request.GetType() < 0 ||
        request.GetType() >= kMaxAvatarType)
        return Refused("set-avatar");
    if (!store_->SetAvatarInfo(request.GetAccountID(), request.GetNickname(), request.GetType()))
        return Refused("set-avatar");
    // A ranking row carries the nickname and avatar, so this change can outdate the kept answer. A
    // store whose token moves with its own writes leaves that to the comparison in Ranking; for
    // others the answer is dropped here.
    if (!store_->ChangeTokenSeesOwnWrites()) rankingAnswerValid_ = false;
    return Served("set-avatar type=" + std::to_string(request.GetType()));
}

RequestResult RequestHandler::AvatarInfo(const uint8_t* body, size_t length) {
    CPacketAvatarReqInfo request;
    if (!request.SetPacket(body, length)) return Refused("avatar-info");
    CPacketAvatarResInfo answer;
    size_t found = 0;
    // Badly formed and unknown IDs are left out, so the answer can be shorter than the question:
    // five asked with one malformed and one unknown gives found=3. The client has to match entries
    // by friend ID, not by position.
    for (const std::string& friendID : request.GetFriendID()) {
        if (!IsFriendIDFormat(friendID)) continue;
        if (auto profile = store_->FindByFriendID(friendID)) {
            answer.AddInfo(profile->friendID, profile->nickname, profile->avatarType, profile->bestTime);
            ++found;
        }
    }
    answer.Create();
    return Served("avatar-info asked=" + std::to_string(request.GetFriendID().size()) +
                      " found=" + std::to_string(found),
                  BodyOf(answer));
}

RequestResult RequestHandler::SendScore(const uint8_t* body, size_t length) {
    CPacketScoreSendScore request;
    // The three numbers are checked as one report, before anything reaches the store.
    if (!request.SetPacket(body, length) || !IsAccountIDFormat(request.GetAccountID()) ||
        !score::IsValidReport(request.GetScore(), request.GetFirstTime(), request.GetCoinCount()))
        return Refused("send-score");
    if (!store_->SubmitScore(request.GetAccountID(), request.GetScore(), request.GetFirstTime(),
                             request.GetCoinCount()))
        return Refused("send-score");
    if (!store_->ChangeTokenSeesOwnWrites()) rankingAnswerValid_ = false;
    return Served("send-score time=" + std::to_string(request.GetScore()) +
                  " coins=" + std::to_string(request.GetCoinCount()));
}

RequestResult RequestHandler::Ranking(const uint8_t* body, size_t length) {
    CPacketScoreReqRanking request;
    if (!request.SetPacket(body, length)) return Refused("ranking");
    // The token is read before the rows. If it is 7 here and a write moves it to 8 during the
    // queries, the frame is kept under 7 and the next request rebuilds it. Read afterwards, the
    // token could mark older rows as current.
    const std::optional<uint64_t> token = store_->ChangeToken();
    if (!token || *token != rankingToken_) rankingAnswerValid_ = false;
    if (!rankingAnswerValid_) {
        CPacketScoreResRanking answer;
        for (const RankingRow& r : store_->TimeRanking(config_.rankingSize))
            answer.AddInfo(r.friendID, r.nickname, r.avatarType, r.score, r.rank);
        for (const RankingRow& r : store_->CoinRanking(config_.rankingSize))
            answer.AddInfoCoinCount(r.friendID, r.nickname, r.avatarType, r.score, r.rank);
        answer.Create();
        // A new vector is made for each rebuild, not the old one refilled, because earlier results
        // may still share the previous frame.
        auto frame = std::make_shared<std::vector<uint8_t>>();
        CFrameWriter().Append(answer.GetData(), answer.GetDataSize(), *frame);
        rankingFrame_ = std::move(frame);
        // Without a token there is no way to notice a change, so the frame serves this request
        // only and the next one reads again. The 0 stored below is then never trusted, because the
        // flag is false.
        rankingAnswerValid_ = token.has_value();
        rankingToken_ = token.value_or(0);
    }
    RequestResult result = Served("ranking");
    result.framed = rankingFrame_;
    return result;
}

// One method serves both switches, but each has its own packet types, so the branches can't share
// the parsing. The configured bool goes out as 1 or 0.
RequestResult RequestHandler::AdSwitch(const uint8_t* body, size_t length, bool gameFeat) {
    if (gameFeat) {
        CPacketAdReqEnableGameFeat request;
        if (!request.SetPacket(body, length)) return Refused("ad-game-feat");
        CPacketAdResEnableGameFeat answer;
        answer.Create(config_.enableGameFeat ? 1 : 0);
        return Served("ad-game-feat", BodyOf(answer));
    }
    CPacketAdReqEnableIMobileIconAd request;
    if (!request.SetPacket(body, length)) return Refused("ad-imobile-icon");
    CPacketAdResEnableIMobileIconAd answer;
    answer.Create(config_.enableIMobileIconAd ? 1 : 0);
    return Served("ad-imobile-icon", BodyOf(answer));
}

// The request is parsed only to refuse a malformed one; the answer depends on the configuration
// alone.
RequestResult RequestHandler::AdRefreshTime(const uint8_t* body, size_t length) {
    CPacketAdReqRefreshTime request;
    if (!request.SetPacket(body, length)) return Refused("ad-refresh-time");
    CPacketAdResRefreshTime answer;
    answer.Create(config_.adRefreshTime);
    return Served("ad-refresh-time", BodyOf(answer));
}

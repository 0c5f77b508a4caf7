/*
 * Runs the game's online requests one at a time as a small state machine. A request method sets
 * the state, stores its packet if it has one, and connects; nothing is sent until the server's
 * accept message arrives, when OnAccept picks what to send by the state. The answer then updates
 * the settings or reaches the delegate, and the manager goes idle. Events of a replaced connection
 * are dropped in OnNetworkEvent. A score has no answer packet: the way the connection closes tells
 * whether it was stored, and a failed one is kept and sent again after a later request.
 */
#include "online/SocketManager.h"

#include "protocol/PacketAd.h"
#include "protocol/PacketAvatar.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"
#include "save/CSettings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
// AccountID returns a reference, so the case without settings needs a string that outlives the
// call.
const std::string kEmpty;

// Replaces the whole list, so an empty answer leaves an empty ranking. Without a friend ID of
// their own the player matches no record, not even one whose ID is empty.
void CopyRanking(const std::vector<ScoreResRankingInfo>& from, const AvatarInfo& own,
                 std::vector<ScoreRankingInfo>& to) {
    to.clear();
    for (const ScoreResRankingInfo& record : from) {
        ScoreRankingInfo entry;
        entry.avatarType = record.avatarType;
        entry.score = record.score;
        entry.rank = record.rank;
        entry.friendID = record.friendID;
        // The player sees their own nickname, whatever the server last heard.
        const bool isOwn = !own.friendID.empty() && record.friendID == own.friendID;
        entry.nickName = isOwn ? own.nickName : record.nickname;
        to.push_back(std::move(entry));
    }
}
} // namespace

SocketManager* SocketManager::createWithContext(const SocketManagerContext& context) {
    return eng::autoreleased(new SocketManager(context));
}

SocketManager::SocketManager(const SocketManagerContext& context) : context_(context) {
    impl_ = eng::adopt(SocketManagerImpl::create(this));
}

namespace {
// Managers in the process whose state is not idle. The count holds only while state_ is changed
// through SetState alone.
std::atomic<int> busyManagers{0};
}

int SocketManager::BusyCount() {
    return busyManagers.load();
}

void SocketManager::SetState(int state) {
    // Only a step between idle and busy moves the count: idle to StateSendScore adds one,
    // StateSendScore to StateReqRanking adds nothing, and the return to idle takes one off.
    if ((state_ == StateIdle) != (state == StateIdle)) busyManagers += state == StateIdle ? -1 : 1;
    state_ = state;
}

SocketManager::~SocketManager() {
    // A manager destroyed in the middle of a request would otherwise stay in the busy count for
    // good.
    SetState(StateIdle);
    delegate_ = nullptr;
    pendingPacket_.reset();
    // The constructor handed impl_ a pointer to this manager, so the tie is cut before the
    // reference is dropped.
    if (impl_) impl_->Detach();
    impl_ = nullptr;
}

const std::string& SocketManager::AccountID() const {
    return HasSettings() ? context_.settings->avatarInfo.accountID : kEmpty;
}

// The strict gate: callers that use it wait for idle instead of replacing a running request. A
// context without a connection test counts as online. The last line passes a player with no
// account yet, or with both IDs, but not an account that lacks its friend ID.
bool SocketManager::IsEnableConnect() const {
    if (!HasSettings() || state_ != StateIdle) return false;
    if (context_.isInternetConnection && !context_.isInternetConnection()) return false;
    const AvatarInfo& avatar = context_.settings->avatarInfo;
    return avatar.accountID.empty() || !avatar.friendID.empty();
}

// State and packet are in place before Connect, because OnAccept reads both. With setDelegate
// false the delegate argument is ignored and the earlier delegate stays.
void SocketManager::StartRequest(int state, std::unique_ptr<CPacketBase> packet, bool setDelegate,
                                 SocketManagerDelegate* delegate) {
    if (setDelegate) delegate_ = delegate;
    scoreInFlight_.reset();
    pendingPacket_ = std::move(packet); // a request in progress is replaced, its packet dropped
    SetState(state);
    Connect();
}

void SocketManager::Connect() {
    impl_->Connect(ServerAddress{context_.host, context_.port, context_.tls, context_.extraTrustFile});
}

void SocketManager::Disconnect() {
    impl_->Disconnect();
}

// Runs before a delegate is told of an answer, so that the delegate can start a gated request
// straight away.
void SocketManager::Finish() {
    SetState(StateIdle);
    Disconnect();
}

void SocketManager::MakeNewAccount() {
    if (!IsEnableConnect()) return;
    StartRequest(StateWaitMakeAccount, nullptr, false, nullptr);
}

// Stores no packet: OnAccept reads the avatar from the settings, so a change made while connecting
// is still sent.
void SocketManager::SendAvatarInfo() {
    if (!IsEnableConnect()) return;
    StartRequest(StateSendAvatarInfo, nullptr, false, nullptr);
}

// When the gate refuses, the delegate is not called, so a caller must not count on an answer.
void SocketManager::ReqCheckFriendID(const char* friendID, SocketManagerDelegate* delegate) {
    if (!IsEnableConnect()) return;
    auto packet = std::make_unique<CPacketSystemReqCheckFriendID>();
    packet->Create(friendID ? friendID : "");
    StartRequest(StateCheckFriendID, std::move(packet), true, delegate);
}

// Checks for settings only, so unlike the friend ID check it goes ahead during another request and
// replaces it.
void SocketManager::AvatarReqInfo(const std::vector<std::string>& friendIDs,
                                  SocketManagerDelegate* delegate) {
    if (!HasSettings()) return;
    auto packet = std::make_unique<CPacketAvatarReqInfo>();
    for (const std::string& id : friendIDs) packet->AddFriendID(id);
    packet->Create();
    StartRequest(StateAvatarReqInfo, std::move(packet), true, delegate);
}

void SocketManager::SendScore(int score, int firstTime, int coinCount) {
    if (!HasSettings()) return;
    auto packet = std::make_unique<CPacketScoreSendScore>();
    packet->Create(AccountID(), score, firstTime, coinCount);
    // The newest best covers one that did not get through.
    unsentScore_.reset();
    StartRequest(StateSendScore, std::move(packet), false, nullptr);
    // Has to come after StartRequest, which clears it.
    scoreInFlight_ = Score{score, firstTime, coinCount};
}

// Needs unsentScore_ to hold a value. It is copied first because SendScore clears it, and put back
// so that the score survives if this attempt is itself replaced.
void SocketManager::ResendScore() {
    const Score score = *unsentScore_;
    SendScore(score.score, score.firstTime, score.coinCount);
    // Unsent until the server's normal close says otherwise.
    unsentScore_ = score;
}

void SocketManager::SendAppIconClick(int screenType, int appNo) {
    if (!HasSettings()) return;
    auto packet = std::make_unique<CPacketSystemSendAppIconClick>();
    packet->Create(screenType, appNo, kOSType);
    StartRequest(StateSendAppIconClick, std::move(packet), false, nullptr);
}

void SocketManager::ReqRanking(SocketManagerDelegate* delegate) {
    if (!HasSettings()) return;
    auto packet = std::make_unique<CPacketScoreReqRanking>();
    packet->Create(AccountID());
    StartRequest(StateReqRanking, std::move(packet), true, delegate);
}

void SocketManager::ReqEnableGameFeat() {
    if (!HasSettings()) return;
    auto packet = std::make_unique<CPacketAdReqEnableGameFeat>();
    packet->Create(kOSType, context_.appNo);
    StartRequest(StateReqEnableGameFeat, std::move(packet), false, nullptr);
}

void SocketManager::ReqEnableIMobileIconAd() {
    if (!HasSettings()) return;
    auto packet = std::make_unique<CPacketAdReqEnableIMobileIconAd>();
    packet->Create(kOSType, context_.appNo);
    StartRequest(StateReqEnableIMobileIconAd, std::move(packet), false, nullptr);
}

void SocketManager::ReqRefreshTime() {
    if (!HasSettings()) return;
    auto packet = std::make_unique<CPacketAdReqRefreshTime>();
    packet->Create();
    StartRequest(StateReqRefreshTime, std::move(packet), false, nullptr);
}

// Handles one event, then uses the idle moment for a kept score. If a score of 500 ends in a
// failed close, that event only stores it; when a ranking answer later leaves the manager idle,
// 500 is sent again. If the delegate has started a new request meanwhile, the state is busy and
// the score goes on waiting.
void SocketManager::OnNetworkEvent(const SocketManagerImpl::NetworkEvent& event) {
    if (event.connection != impl_->CurrentConnection()) return; // from a replaced request
    if (event.disconnected) {
        OnDisconnect(event.failed);
    } else {
        OnRecv(event.body.data(), event.body.size());
    }
    // Later, not at once: a failed score waits for another request to get through first.
    if (state_ == StateIdle && unsentScore_ && !(event.disconnected && event.failed)) ResendScore();
}

// Routes by category and command, not by state. An unreadable header or unknown pair is ignored
// and leaves the request running.
void SocketManager::OnRecv(const uint8_t* body, size_t length) {
    uint32_t category = 0, command = 0;
    if (!CPacketBase::PeekHeader(body, length, category, command)) return;
    if (category == CPacketBase::CategorySystem) {
        if (command == SystemCmdAcceptConnect) OnAccept();
        if (command == SystemCmdResMakeAccount) OnResMakeAccount(body, length);
        if (command == SystemCmdResCheckFriendID) OnResCheckFriendID(body, length);
    } else if (category == CPacketBase::CategoryAvatar && command == AvatarCmdResInfo) {
        OnResAvatarInfo(body, length);
    } else if (category == CPacketBase::CategoryScore && command == ScoreCmdResRanking) {
        OnResRanking(body, length);
    } else if (category == CPacketBase::CategoryAd) {
        OnResAd(command, body, length);
    }
}

void SocketManager::OnAccept() {
    if (!HasSettings()) return;
    CSettings& settings = *context_.settings;
    const bool hasAccount = !settings.avatarInfo.accountID.empty();
    switch (state_) {
    case StateIdle:
        break;
    case StateWaitMakeAccount:
        if (!hasAccount) {
            CPacketSystemReqMakeAccount packet;
            packet.Create(kOSType);
            // The packet lives on the stack, so SendPacket must be done with it on return.
            impl_->SendPacket(&packet);
        }
        break; // with an account: nothing to ask; the server closes
    case StateSendAvatarInfo:
        if (hasAccount) {
            CPacketAvatarSetAvatarInfo packet;
            packet.Create(settings.avatarInfo.accountID, settings.avatarInfo.nickName,
                          settings.avatarInfo.type);
            impl_->SendPacket(&packet);
            // Idle without Finish: no answer is awaited, so a new request may start, while the
            // connection is left up behind the packet just sent.
            SetState(StateIdle);
        } else {
            settings.avatarInfoPending = true; // sent as soon as an account is made
        }
        break;
    case StateSendAppIconClick:
        if (hasAccount) {
            impl_->SendPacket(pendingPacket_.get());
            SetState(StateIdle);
        }
        // Cleared either way: without an account the click is discarded, and the state stays set
        // until the connection closes.
        pendingPacket_.reset();
        break;
    // Requests whose outcome is still to come keep their state after sending; OnDisconnect needs
    // it to judge a score. Without an account the request ends here and the delegate is not told.
    default:
        if (hasAccount) {
            impl_->SendPacket(pendingPacket_.get());
            pendingPacket_.reset();
        } else {
            pendingPacket_.reset();
            Finish();
        }
        break;
    }
}

void SocketManager::OnResMakeAccount(const uint8_t* body, size_t length) {
    CPacketSystemResMakeAccount packet;
    if (!packet.SetPacket(body, length) || !HasSettings()) return;
    CSettings& settings = *context_.settings;
    settings.avatarInfo.accountID = packet.GetAccountID();
    settings.avatarInfo.friendID = packet.GetFriendID();
    settings.Save();
    // Must come before SendAvatarInfo, whose gate refuses unless the state is idle.
    Finish();
    if (settings.avatarInfoPending) {
        settings.avatarInfoPending = false;
        SendAvatarInfo();
    }
}

void SocketManager::OnResCheckFriendID(const uint8_t* body, size_t length) {
    CPacketSystemResCheckFriendID packet;
    // A body that does not parse is ignored; the state stays set, so a later close still reports
    // the check as failed.
    if (!packet.SetPacket(body, length)) return;
    SocketManagerDelegate* delegate = delegate_;
    // Cleared before the call, so that one request is answered once and a request the delegate
    // starts can set its own.
    delegate_ = nullptr;
    Finish();
    // Last: the delegate may let go of this manager.
    if (delegate) delegate->OnRecvSystemResCheckFriendID(packet.GetResult(), packet.GetNickname().c_str());
}

void SocketManager::OnResAvatarInfo(const uint8_t* body, size_t length) {
    CPacketAvatarResInfo packet;
    if (!packet.SetPacket(body, length)) return;
    SocketManagerDelegate* delegate = delegate_;
    delegate_ = nullptr;
    Finish();
    if (delegate) delegate->OnRecvAvatarResInfo(packet.GetAvatarResInfo());
}

// Stores two lists, by score and by coin count, before the delegate is called: that call carries
// no data, so the settings must already hold the result.
void SocketManager::OnResRanking(const uint8_t* body, size_t length) {
    CPacketScoreResRanking packet;
    if (!packet.SetPacket(body, length) || !HasSettings()) return;
    CSettings& settings = *context_.settings;
    CopyRanking(packet.GetScoreResRankingInfo(), settings.avatarInfo, settings.scoreRankingInfo);
    CopyRanking(packet.GetScoreResRankingInfoCoinCount(), settings.avatarInfo, settings.coinCountRankingInfo);
    settings.Save();
    SocketManagerDelegate* delegate = delegate_;
    delegate_ = nullptr;
    Finish();
    if (delegate) delegate->OnRecvScoreResRanking();
}

// Puts the answer in the settings, with no delegate to tell and no Save here. An unknown command
// returns before Finish and so does not end the request.
void SocketManager::OnResAd(uint32_t command, const uint8_t* body, size_t length) {
    if (!HasSettings()) return;
    CSettings& settings = *context_.settings;
    if (command == AdCmdResEnableGameFeat) {
        CPacketAdResEnableGameFeat packet;
        if (!packet.SetPacket(body, length)) return;
        settings.enableGameFeat = packet.isEnableGameFeat();
    } else if (command == AdCmdResEnableIMobileIconAd) {
        CPacketAdResEnableIMobileIconAd packet;
        if (!packet.SetPacket(body, length)) return;
        settings.enableIMobileIconAd = packet.isEnable();
    } else if (command == AdCmdResRefreshTime) {
        CPacketAdResRefreshTime packet;
        if (!packet.SetPacket(body, length)) return;
        settings.timeAdRefreshTime = packet.GetRefreshTime();
    } else {
        return;
    }
    Finish();
}

// Ends whatever was in progress. For a score the close is the verdict: a normal one drops the kept
// copy, a failed one keeps the score for OnNetworkEvent to send later. Only a friend ID check is
// reported, with result -1 and an empty nickname; other requests end silently.
void SocketManager::OnDisconnect(bool failed) {
    SocketManagerDelegate* delegate = delegate_;
    // Read now, because Finish below sets the state to idle.
    const bool wasCheckingFriendID = state_ == StateCheckFriendID;
    if (state_ == StateSendScore && scoreInFlight_) {
        if (failed)
            unsentScore_ = scoreInFlight_;
        else
            unsentScore_.reset();
    }
    scoreInFlight_.reset();
    pendingPacket_.reset();
    Finish();
    // The delegate is kept: a later response on the same manager may still use it.
    if (delegate && wasCheckingFriendID) delegate->OnRecvSystemResCheckFriendID(-1, "");
}

/*
 * Draws the stored ranking as rows and keeps it current through a small state machine. The network
 * callbacks do no work themselves: they set a state, and the next tick acts on it and returns to
 * idle. A redraw also raises a request for the player's own record, and the answer to that can
 * lead on to sending the avatar.
 */
#include "title/TitleNodeRanking.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "save/CSettings.h"
#include "title/AvatarInfoSender.h"
#include "title/RankingLayout.h"
#include "title/RankingRowsView.h"

TitleNodeRanking* TitleNodeRanking::create() {
    auto* page = new TitleNodeRanking();
    page->Init();
    return eng::autoreleased(page);
}

TitleNodeRanking::~TitleNodeRanking() {
    // The manager was given this page as its delegate, so an open request is cancelled before the
    // page goes away.
    if (requestManager) requestManager->Cancel();
}

void TitleNodeRanking::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    settings = app ? app->GetSetting() : nullptr;
    dotBatch = title::AddRankingPageFrame(*this, art::system_dot::header_time_ranking);
    message.Add(*this, app);
    state = kStateIdle;
    schedule([this](float dt) { tick(dt); }, "tick");
    UpdateRanking();
}

void TitleNodeRanking::OnRecvScoreResRanking() {
    state = kStateRedraw;
}

void TitleNodeRanking::OnRecvAvatarResInfo(const std::vector<AvatarResInfo>& list) {
    if (list.empty() || !settings) return;
    if (list.front().nickname != settings->avatarInfo.nickName) state = kStateSendAvatarInfo;
}

void TitleNodeRanking::tick(float) {
    // Retries on each idle tick for as long as the request could not be started.
    if (ownRecordWanted && state == kStateIdle) RequestOwnRecord();
    if (state == kStateRedraw)
        tickUpdateRanking();
    else if (state == kStateSendAvatarInfo)
        tickStateSendAvatarInfo();
}

void TitleNodeRanking::tickUpdateRanking() {
    UpdateRanking();
    state = kStateIdle;
    if (!settings || settings->avatarInfo.nickName.empty() || settings->avatarInfo.friendID.empty()) return;
    // Raised before the attempt, so that if RequestOwnRecord finds the manager busy, tick tries
    // again.
    ownRecordWanted = true;
    RequestOwnRecord();
}

void TitleNodeRanking::RequestOwnRecord() {
    // A manager of the page's own: the application's one may be sending the avatar record, and a
    // request there would replace that connection before the record is out.
    if (!requestManager) requestManager = GameAppBase::CreateSocketManager();
    // Leaving here keeps ownRecordWanted set; it is cleared just before the request really goes
    // out.
    if (!requestManager || !requestManager->IsStateIdle() || !settings) return;
    ownRecordWanted = false;
    requestManager->AvatarReqInfo({settings->avatarInfo.friendID}, this);
}

void TitleNodeRanking::tickStateSendAvatarInfo() {
    avatar::AvatarInfoSender::Send(app ? app->GetSocketManager() : nullptr);
    state = kStateIdle;
}

void TitleNodeRanking::UpdateRanking() {
    // The old rows go first, because items is handed on below to take the new ones.
    avatar::RemoveRankingItems(items);
    if (!settings) {
        message.Update(rankingStatus, false);
        return;
    }
    const avatar::PlayerIdentity player{settings->avatarInfo.friendID, settings->avatarInfo.nickName,
                                        settings->avatarInfo.type};
    avatar::DrawRankingRows(*this, avatar::LayoutTimeRanking(settings->scoreRankingInfo, player), items);
    message.Update(rankingStatus, !items.empty());
}

void TitleNodeRanking::SetRankingStatus(title::RankingStatus status) {
    rankingStatus = status;
    message.Update(rankingStatus, !items.empty());
}

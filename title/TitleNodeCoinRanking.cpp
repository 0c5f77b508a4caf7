/*
 * Draws the coin ranking held in the settings. A fresh ranking only marks the page for redraw; the
 * scheduled tick then rebuilds the rows, so nodes are not touched from inside the network answer.
 * The status message is updated after the rows because it depends on whether there are any.
 */
#include "title/TitleNodeCoinRanking.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "save/CSettings.h"
#include "title/RankingLayout.h"
#include "title/RankingRowsView.h"

TitleNodeCoinRanking* TitleNodeCoinRanking::create() {
    auto* page = new TitleNodeCoinRanking();
    page->Init();
    return eng::autoreleased(page);
}

void TitleNodeCoinRanking::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    // Without an app there are no settings, and UpdateRanking then shows only the message.
    settings = app ? app->GetSetting() : nullptr;
    dotBatch = title::AddRankingPageFrame(*this, art::system_dot::header_coin_ranking);
    message.Add(*this, app);
    state = kStateIdle;
    schedule([this](float dt) { tick(dt); }, "tick");
    UpdateRanking();
}

void TitleNodeCoinRanking::tick(float) {
    if (state != kStateRedraw) return;
    UpdateRanking();
    state = kStateIdle;
}

void TitleNodeCoinRanking::UpdateRanking() {
    avatar::RemoveRankingItems(items);
    if (!settings) {
        message.Update(rankingStatus, false);
        return;
    }
    const avatar::PlayerIdentity player{settings->avatarInfo.friendID, settings->avatarInfo.nickName,
                                        settings->avatarInfo.type};
    avatar::DrawRankingRows(*this, avatar::LayoutCoinRanking(settings->coinCountRankingInfo, player), items);
    message.Update(rankingStatus, !items.empty());
}

void TitleNodeCoinRanking::SetRankingStatus(title::RankingStatus status) {
    // Kept so that a later UpdateRanking can pass the same status on.
    rankingStatus = status;
    message.Update(rankingStatus, !items.empty());
}

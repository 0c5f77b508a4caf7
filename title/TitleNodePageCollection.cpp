/*
 * Builds the title's row of sub-pages and keeps its page marks, ad strip and online ranking in
 * step. The scheduled tick drives the network side: a countdown waits for an account, sends the
 * requests, then watches socketManager until it is idle to settle the status shown on both ranking
 * pages. The answer itself arrives through OnRecvScoreResRanking, which flags it and asks those
 * pages to redraw. Swipes come through the base class, whose Scroll calls ScrollStart here once
 * pageNo is already the new one.
 */
#include "title/TitleNodePageCollection.h"

#include "ads/views/AdLayer.h"
#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "engine/action/Action.h"
#include "save/CSettings.h"
#include "title/PageScroller.h"
#include "title/TitleArt.h"
#include "title/TitleNodeAchievement.h"
#include "title/TitleNodeApps.h"
#include "title/TitleNodeAvatar.h"
#include "title/TitleNodeCoinRanking.h"
#include "title/TitleNodeFernwildGames.h"
#include "title/TitleNodeRanking.h"
#include "title/TitleNodeRoomSelect.h"
#include "title/TitleRules.h"

namespace {
constexpr float kMarkFadeTime = 0.15f;
} // namespace

TitleNodePageCollection* TitleNodePageCollection::create(PageScroller* scroller) {
    auto* page = new TitleNodePageCollection(scroller);
    page->Init();
    return eng::autoreleased(page);
}

TitleNodePageCollection::~TitleNodePageCollection() {
    // No answer may reach this page once it is gone.
    if (socketManager) socketManager->Cancel();
    for (auto& manager : extraManagers) manager->Cancel();
}

void TitleNodePageCollection::Init() {
    // Must run first: it sets winSize, which places the marks below.
    TitleNodeCollectionBase::Init();
    settings = app ? app->GetSetting() : nullptr;
    if (app) socketManager = GameAppBase::CreateSocketManager();

    // The order of these calls fixes each sub-page's index in the row and the order of the
    // page-mark numbers.
    AddSubPage(TitleNodeRoomSelect::create());
    AddSubPage(TitleNodeFernwildGames::create());
    rankingPage = TitleNodeRanking::create();
    AddSubPage(rankingPage);
    coinRankingPage = TitleNodeCoinRanking::create();
    AddSubPage(coinRankingPage);
    AddSubPage(TitleNodeAchievement::create());
    AddSubPage(TitleNodeAvatar::create(parentLayer));
    appsPage = TitleNodeApps::create();
    AddSubPage(appsPage);

    markBatch = eng::SpriteBatchNode::create("system.png", 10);
    addChild(markBatch, 20);
    const int firstX = title::FirstMarkX(markCount, winSize.width);
    for (int i = 0; i < markCount; ++i)
        marks.emplace_back(title::AddPlainSprite(markBatch, art::system::page_mark,
                                                 static_cast<float>(firstX + 16 * i), winSize.height - 62));

    const bool online = app && app->IsInternetConnection();
    // Offline the timer stays at 0, which means stopped, so no ranking is requested.
    if (online) rankingTimer = kRankingDelay;
    SetRankingStatus(online ? title::RankingStatus::Loading : title::RankingStatus::Unreachable);
}

bool TitleNodePageCollection::IsShowPageMark() {
    TitleNodeBase* page = GetCurrentSubPage();
    return page ? page->IsShowPageMark() : showPageMark;
}

bool TitleNodePageCollection::IsEnableShowAd() {
    TitleNodeBase* page = GetCurrentSubPage();
    return page ? page->IsEnableShowAd() : enableShowAd;
}

void TitleNodePageCollection::SetPage(bool toLeft) {
    TitleNodeCollectionBase::SetPage(toLeft);
    int used = 0;
    // Runs even when the base call leaves the row as it is. Numbers start from 0 so that they
    // match the indices in marks.
    for (auto& entry : pages) used += entry->node->SetPageNo(used);
    UpdatePageMark();
}

void TitleNodePageCollection::ScrollStart() {
    for (auto& entry : pages) entry->node->ScrollStart();
    TitleNodeBase* page = GetCurrentSubPage();
    // This fade matters when the marks must vanish: UpdatePageMark returns early for such a page
    // and leaves it running. For other pages it replaces the fade with the lit and dimmed levels.
    const uint8_t alpha = page && page->IsShowPageMark() ? 255 : 0;
    for (auto& mark : marks) {
        mark->stopAllActions();
        mark->runAction(eng::FadeTo::create(kMarkFadeTime, alpha));
    }
    if (page && parentLayer) {
        if (AdLayer* ads = parentLayer->GetAdLayer()) {
            const bool wanted = page->IsEnableShowAd();
            if (ads->IsShowAd() != wanted) ads->SetShowAd(wanted);
        }
    }
    UpdatePageMark();
}

void TitleNodePageCollection::UpdatePageMark() {
    TitleNodeBase* page = GetCurrentSubPage();
    if (!page || !page->IsShowPageMark()) return;
    const int lit = page->GetPageNo();
    for (int i = 0; i < static_cast<int>(marks.size()); ++i) {
        marks[static_cast<size_t>(i)]->stopAllActions();
        marks[static_cast<size_t>(i)]->runAction(eng::FadeTo::create(kMarkFadeTime, i == lit ? 255 : 128));
    }
}

void TitleNodePageCollection::tick(float dt) {
    TitleNodeCollectionBase::tick(dt);
    if (appsPage) appsPage->tick(dt);
    tickWaitGetRanking(dt);
    tickRankingRequest();
}

void TitleNodePageCollection::tickRankingRequest() {
    // rankingRequested keeps a manager that is idle because nothing was sent from being read as a
    // finished request.
    if (!rankingRequested || !socketManager || !socketManager->IsStateIdle()) return;
    // The request is over: answered, or the connection failed or closed without the rankings.
    rankingRequested = false;
    SetRankingStatus(rankingAnswered ? title::RankingStatus::Answered : title::RankingStatus::Unreachable);
}

void TitleNodePageCollection::SetRankingStatus(title::RankingStatus status) {
    if (rankingPage) rankingPage->SetRankingStatus(status);
    if (coinRankingPage) coinRankingPage->SetRankingStatus(status);
}

void TitleNodePageCollection::tickWaitGetRanking(float dt) {
    // Zero means stopped. After the requests go out nothing starts the timer again, so they are
    // sent once.
    if (rankingTimer <= 0) return;
    rankingTimer -= dt;
    if (rankingTimer > 0) return;
    rankingTimer = 0;
    if (!settings || settings->avatarInfo.friendID.empty()) {
        // No account yet: look again shortly. The avatar page gives up on it after a few seconds.
        rankingTimer = kRankingDelay;
        // Looks come about 2 seconds apart, so the third falls near 6 seconds. Testing for
        // equality reports it just once, while the looks go on; an account found later sets the
        // status back to Loading.
        if (++accountLooks == kAccountLooks) SetRankingStatus(title::RankingStatus::Unreachable);
        return;
    }
    if (!socketManager) return;
    SetRankingStatus(title::RankingStatus::Loading);
    socketManager->ReqRanking(this);
    rankingRequested = true;
    for (int i = 0; i < 3; ++i) {
        SocketManager* manager = GameAppBase::CreateSocketManager();
        // Each request has its own manager, kept here so that the destructor can cancel it.
        extraManagers.emplace_back(manager);
        if (i == 0) manager->ReqEnableGameFeat();
        if (i == 1) manager->ReqEnableIMobileIconAd();
        if (i == 2) manager->ReqRefreshTime();
    }
}

void TitleNodePageCollection::OnRecvScoreResRanking() {
    // Set before the pages are told, so that tickRankingRequest finds it once the manager is idle
    // and reports Answered.
    rankingAnswered = true;
    if (rankingPage) rankingPage->OnRecvScoreResRanking();
    if (coinRankingPage) coinRankingPage->OnRecvScoreResRanking();
}

void TitleNodePageCollection::UpdateAvatarInfo() {
    for (auto& entry : pages) {
        if (auto* avatar = dynamic_cast<TitleNodeAvatar*>(entry->node.get())) avatar->UpdateAvatarInfo();
        if (auto* ranking = dynamic_cast<TitleNodeRanking*>(entry->node.get()))
            ranking->OnRecvScoreResRanking();
    }
}

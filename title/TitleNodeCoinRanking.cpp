#include "title/TitleNodeCoinRanking.h"

#include "app/GameApp.h"
#include "online/avatar/RankingLayout.h"
#include "online/avatar/RankingRowsView.h"
#include "save/CSettings.h"
#include "title/TitleArt.h"

TitleNodeCoinRanking* TitleNodeCoinRanking::create() {
    auto* page = new TitleNodeCoinRanking();
    if (!page->Init()) {
        delete page;
        return nullptr;
    }
    return eng::autoreleased(page);
}

bool TitleNodeCoinRanking::Init() {
    if (!TitleNodeBase::Init()) return false;
    enableShowAd = true;
    settings = app ? app->GetSetting() : nullptr;
    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 20);
    if (dotBatch) {
        AddUpdateNeedTexture(dotBatch->getTexture());
        addChild(dotBatch, 10);
        title::AddDotSprite(dotBatch, {336, 156, 160, 24}, 160, 32);
    }
    if (eng::Sprite* back = eng::Sprite::create("screen_ranking_back.png")) {
        AddUpdateNeedTexture(back->getTexture());
        back->setPosition(title::UI(160, 230));
        addChild(back, 1);
    }
    state = kStateIdle;
    schedule([this](float dt) { tick(dt); }, "tick");
    UpdateRanking();
    return true;
}

void TitleNodeCoinRanking::tick(float) {
    if (state != kStateRedraw) return;
    UpdateRanking();
    state = kStateIdle;
}

void TitleNodeCoinRanking::UpdateRanking() {
    avatar::RemoveRankingItems(items);
    if (!settings) return;
    const avatar::PlayerIdentity player{settings->avatarInfo.friendID, settings->avatarInfo.nickName,
                                        settings->avatarInfo.type};
    avatar::DrawRankingRows(*this, avatar::LayoutCoinRanking(settings->coinCountRankingInfo, player), items);
}

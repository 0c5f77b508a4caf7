#include "title/TitleNodeCoinRanking.h"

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
    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 20);
    if (dotBatch) {
        AddUpdateNeedTexture(dotBatch->getTexture());
        addChild(dotBatch, 10);
        title::AddDotSprite(dotBatch, {336, 156, 160, 24}, 160, 32);
    }
    return true;
}

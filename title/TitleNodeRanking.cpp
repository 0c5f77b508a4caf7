#include "title/TitleNodeRanking.h"

#include "title/TitleArt.h"

TitleNodeRanking* TitleNodeRanking::create() {
    auto* page = new TitleNodeRanking();

    if (!page->Init()) {
        delete page;
        return nullptr;
    }
    return eng::autoreleased(page);
}

bool TitleNodeRanking::Init() {
    if (!TitleNodeBase::Init()) return false;
    enableShowAd = true;
    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 20);
    if (dotBatch) {
        AddUpdateNeedTexture(dotBatch->getTexture());
        addChild(dotBatch, 10);
        title::AddDotSprite(dotBatch, {336, 84, 160, 24}, 160, 32);
    }
    return true;
}

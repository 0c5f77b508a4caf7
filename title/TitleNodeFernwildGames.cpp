#include "title/TitleNodeFernwildGames.h"

#include "title/TitleArt.h"

TitleNodeFernwildGames* TitleNodeFernwildGames::create() {
    auto* page = new TitleNodeFernwildGames();

    if (!page->Init()) {
        delete page;
        return nullptr;
    }
    return eng::autoreleased(page);
}

bool TitleNodeFernwildGames::Init() {
    if (!TitleNodeBase::Init()) return false;
    enableShowAd = true;
    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 20);
    if (dotBatch) {
        AddUpdateNeedTexture(dotBatch->getTexture());
        addChild(dotBatch, 10);
        title::AddDotSprite(dotBatch, {336, 180, 160, 24}, 160, 32);
    }
    return true;
}

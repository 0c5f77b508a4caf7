#include "title/RankingPageFrame.h"

#include "engine/scene/Sprite.h"
#include "title/TitleArt.h"
#include "title/TitleNodeBase.h"

namespace title {

eng::SpriteBatchNode* AddRankingPageFrame(TitleNodeBase& page, const eng::Rect& caption) {
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("system_dot.png", 20);
    if (batch) {
        page.AddUpdateNeedTexture(batch->getTexture());
        page.addChild(batch, 10);
        AddDotSprite(batch, caption, 160, 32);
    }
    if (eng::Sprite* back = eng::Sprite::create("screen_ranking_back.png")) {
        page.AddUpdateNeedTexture(back->getTexture());
        back->setPosition(UI(160, 230));
        page.addChild(back, 1);
    }
    return batch;
}

} // namespace title

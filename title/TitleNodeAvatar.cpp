/*
 * Draws only the page's header itself and passes touches, the back request and avatar updates on
 * to one inner screen. Each forwarder tests idleScreen first, so a call that comes before Init has
 * built it does nothing or returns false.
 */
#include "title/TitleNodeAvatar.h"

#include "assetgen/ArtRects.h"
#include "title/TitleArt.h"
#include "title/TitleNodeAvatarIdle.h"

TitleNodeAvatar* TitleNodeAvatar::create(PageScroller* parentLayer) {
    auto* page = new TitleNodeAvatar();
    // Has to be set before Init, which hands the scroller on to the inner screen.
    page->parentLayer = parentLayer;
    page->Init();
    return eng::autoreleased(page);
}

void TitleNodeAvatar::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 20);
    AddUpdateNeedTexture(dotBatch->getTexture());
    addChild(dotBatch, 10);
    title::AddDotSprite(dotBatch, art::system_dot::header_avatar, 160, 32);
    idleScreen = TitleNodeAvatarIdle::create(parentLayer);
    addChild(idleScreen.get());
}

void TitleNodeAvatar::UpdateAvatarInfo() {
    if (idleScreen) idleScreen->UpdateAvatarInfo();
}

bool TitleNodeAvatar::ToucheBegan(const eng::TouchSet& touches) {
    return idleScreen ? idleScreen->ToucheBegan(touches) : false;
}

bool TitleNodeAvatar::ToucheMoved(const eng::TouchSet& touches) {
    return idleScreen ? idleScreen->ToucheMoved(touches) : false;
}

bool TitleNodeAvatar::GoBack() {
    return idleScreen && idleScreen->GoBack();
}

bool TitleNodeAvatar::ToucheEnded(const eng::TouchSet& touches) {
    return idleScreen ? idleScreen->ToucheEnded(touches) : false;
}

#include "title/TitleNodeApps.h"

#include "title/TitleArt.h"

#include "engine/scene/Sprite.h"

TitleNodeApps* TitleNodeApps::create() {
    auto* page = new TitleNodeApps();

    if (!page->Init()) {
        delete page;
        return nullptr;
    }
    return eng::autoreleased(page);
}

bool TitleNodeApps::Init() {
    if (!TitleNodeBase::Init()) return false;
    enableShowAd = true;
    if (eng::Sprite* frame = eng::Sprite::create("apps_frame.png")) {
        frame->setPosition(title::UI(160, 212));
        addChild(frame, 0);
    }
    return true;
}

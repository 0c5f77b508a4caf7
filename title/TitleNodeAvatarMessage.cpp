/*
 * Builds a box of pictures, a wrapped text and a title, and tells its delegate CloseScreen(0) when
 * a touch ends or GoBack is called.
 */
#include "title/TitleNodeAvatarMessage.h"

#include "assetgen/Sounds.h"
#include "engine/scene/LabelTTF.h"
#include "title/AvatarText.h"

TitleNodeAvatarMessage* TitleNodeAvatarMessage::create(TitleNodeAvatarDelegate* delegate, const char* text) {
    auto* screen = new TitleNodeAvatarMessage();
    screen->delegate = delegate;
    screen->text = text ? text : "";
    screen->Init();
    return eng::autoreleased(screen);
}

void TitleNodeAvatarMessage::Init() {
    TitleNodeAvatarBase::Init();
    const float cx = winSize.width / 2 - origin.x;
    AddPicture("avatar_001.png", cx, 176, 100);
    AddPicture("avatar_003.png", cx, 124, 100);
    label = avatar::MakeLabel(text, 16, {256, 72}, eng::TextAlignment::Center, {0, 0, 0});
    label->setPosition(At(cx, 178));
    addChild(label, 100);
    AddFadeSprite(label);
    // The band says what the box is, the mark how it closes (any tap does).
    AddTextLabel(Text("avatarMessageTitle"), {origin.x + cx, origin.y + 124}, 101);
    AddPicture("avatar_ok.png", cx, 236, 100);
}

bool TitleNodeAvatarMessage::GoBack() {
    // ToucheEnded doesn't look at its touches, so an empty set closes the box just as a tap does.
    return ToucheEnded({});
}

bool TitleNodeAvatarMessage::ToucheEnded(const eng::TouchSet&) {
    PlayEffect(sound::button);
    // The delegate may drop this box during the call, so nothing of it is used afterwards.
    if (delegate) delegate->CloseScreen(0);
    return true;
}

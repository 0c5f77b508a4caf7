/*
 * Puts a question about a named friend over the screen and hands the answer to the delegate.
 * ToucheBegan notes the button in pressed, and ToucheEnded turns it into 1 or 0, wherever the
 * finger is lifted. No friend list is changed here; acting on the answer is left to the delegate.
 */
#include "title/TitleNodeAvatarDeleteRanking.h"
#include "assetgen/Sounds.h"
#include "title/TitleArt.h"

#include "app/GameAppBase.h"
#include "engine/scene/LabelTTF.h"
#include "title/AvatarText.h"

namespace {
// Above avatarBatch, which holds the dimmer at z 10, so the dialog's pictures and texts are not
// darkened.
constexpr int kZ = 100;
}

TitleNodeAvatarDeleteRanking* TitleNodeAvatarDeleteRanking::create(TitleNodeAvatarDelegate* delegate,
                                                                   const char* nickname) {
    auto* screen = new TitleNodeAvatarDeleteRanking();
    screen->delegate = delegate;
    // A std::string cannot be built from null, so a null name becomes an empty one. It is set
    // before Init, which writes it into the message.
    screen->nickname = nickname ? nickname : "";
    screen->Init();
    return eng::autoreleased(screen);
}

void TitleNodeAvatarDeleteRanking::Init() {
    TitleNodeAvatarBase::Init();
    const float cx = winSize.width / 2 - origin.x;
    AddDimmer(cx, winSize.height / 2 - origin.y);
    AddPicture("avatar_001.png", cx, 104, kZ);
    AddPicture("avatar_003.png", cx, 52, kZ);
    doneButton = AddPicture("avatar_011.png", cx, 216, kZ);
    // The captions are texts of their own so that Japanese shows them in Japanese too.
    AddTextLabel(title::TextOr("avatarButtonDone", "Done"), {origin.x + cx, origin.y + 216}, kZ);
    cancelButton = AddPicture("avatar_011.png", cx, 280, kZ);
    AddTextLabel(title::TextOr("avatarButtonCancel", "Cancel"), {origin.x + cx, origin.y + 280}, kZ);
    // Shown for Done alone; a press on Cancel leaves it hidden.
    highlight = AddPicture("avatar_013.png", cx, 216, kZ);
    highlight->setVisible(false);
    eng::LabelTTF* message = avatar::MakeLabel(avatar::FormatWithString(Text("avatarMessage3"), nickname), 16,
                                               {256, 64}, eng::TextAlignment::Center, {0, 0, 0});
    message->setPosition(At(cx, 106));
    addChild(message, kZ);
    AddFadeSprite(message);
}

bool TitleNodeAvatarDeleteRanking::ToucheBegan(const eng::TouchSet& touches) {
    eng::Vec2 gl, ui;
    if (!FirstTouch(touches, gl, ui)) return true;
    // Tested with the engine's point, as IsHitButton expects. A touch off both buttons sets
    // nothing, so its end gives no answer.
    if (IsHitButton(doneButton, gl)) {
        if (highlight) {
            highlight->setPosition(doneButton->getPosition());
            highlight->setVisible(true);
        }
        pressed = kDone;
    } else if (IsHitButton(cancelButton, gl)) {
        pressed = kCancel;
    }
    return true;
}

// Back keeps the friend, as Cancel does.
bool TitleNodeAvatarDeleteRanking::GoBack() {
    pressed = kCancel;
    // An empty touch set is enough, since ToucheEnded goes by pressed alone.
    return ToucheEnded({});
}

bool TitleNodeAvatarDeleteRanking::ToucheEnded(const eng::TouchSet&) {
    if (pressed == kDone || pressed == kCancel) {
        const int value = pressed == kDone ? 1 : 0;
        // Cleared after value is taken and before the delegate is called, so a repeated touch end
        // cannot answer twice.
        pressed = kNone;
        PlayEffect(sound::button);
        // The owner removes this screen at once: touch nothing after the call.
        if (delegate) delegate->CloseScreen(value);
        return true;
    }
    pressed = kNone;
    if (highlight) highlight->setVisible(false);
    return true;
}

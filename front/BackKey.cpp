#include "front/BackKey.h"

#include "engine/io/TextEditBox.h"
#include "front/DesktopTexts.h"
#include "front/GameHooks.h"

namespace front {

BackKey::Outcome BackKey::press(bool gameWentBack) {
    if (gameWentBack) {
        sinceAsked_ = -1;
        return Outcome::WentBack;
    }
    if (sinceAsked_ >= 0 && sinceAsked_ <= kQuitWindow) return Outcome::Quit;
    sinceAsked_ = 0;
    return Outcome::AskedToQuit;
}

void BackKey::tick(float dt) {
    if (sinceAsked_ < 0) return;
    sinceAsked_ += dt;
    if (sinceAsked_ > kQuitWindow) sinceAsked_ = -1;
}

bool PressBackKey(BackKey& key) {
    // An open text field has the keyboard: the key cancels the typing, as Escape does there.
    // A field opened only in case the player types gives way: the key does its own work.
    if (eng::TextEditBox* box = eng::TextEditBox::active(); box && box->isWaitingForKeys()) {
        box->close();
    } else if (box) {
        box->handleKey(eng::TextEditBox::Key::Escape);
        return false;
    }
    GameHooks& hooks = CurrentGameHooks();
    switch (key.press(hooks.goBack && hooks.goBack())) {
    case BackKey::Outcome::WentBack:
        return false;
    case BackKey::Outcome::AskedToQuit:
        if (hooks.showNotice) hooks.showNotice(Text(texts::kQuitNotice), BackKey::kQuitWindow);
        return false;
    case BackKey::Outcome::Quit:
        PrepareToQuit();
        return true;
    }
    return false;
}

void PrepareToQuit() {
    GameHooks& hooks = CurrentGameHooks();
    if (hooks.saveBeforeQuit) hooks.saveBeforeQuit();
}

} // namespace front

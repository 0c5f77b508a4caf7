/*
 * Draws the avatar page's main screen and passes touches and the back action to the sub screen
 * while one is open. A half-second tick drives a small state machine: check for an account, ask
 * the server for one, wait for it, then stay idle. A touch stores its target in pressed when it
 * begins, and the end of the touch acts on that target. Opening a sub screen stops the page from
 * scrolling, and CloseScreen, through which a sub screen reports that it is done, allows it again.
 */
#include "title/TitleNodeAvatarIdle.h"

#include "app/GameAppBase.h"
#include "assetgen/Sounds.h"
#include "engine/scene/LabelTTF.h"
#include "online/SocketManager.h"
#include "save/CSettings.h"
#include "title/AvatarInfoSender.h"
#include "title/AvatarText.h"
#include "title/PageScroller.h"
#include "title/TitleArt.h"
#include "title/TitleNodeAvatarFriendID.h"
#include "title/TitleNodeAvatarRanking.h"
#include "title/TitleNodeAvatarSetting.h"

namespace {
constexpr int kSubScreenZ = 100;
// From the screens' origin. The message box (64 high) stands between the nickname plate and the
// buttons, and its text in two lines of either language stays inside it; the buttons follow, 64 apart,
// clear of the box and of the panel's bottom edge.
constexpr float kMessageY = 100;
const eng::Size kMessageBox(280, 56);
constexpr float kFirstButtonY = 160, kButtonStep = 64;
} // namespace

TitleNodeAvatarIdle* TitleNodeAvatarIdle::create(PageScroller* parentLayer) {
    auto* screen = new TitleNodeAvatarIdle();
    screen->parentLayer = parentLayer;
    screen->Init();
    return eng::autoreleased(screen);
}

void TitleNodeAvatarIdle::Init() {
    TitleNodeAvatarBase::Init();
    socketManager = app ? app->GetSocketManager() : nullptr;
    // Pictures take positions relative to origin, while AddTextLabel is given origin added back
    // in. With a window 480 wide and origin.x at 80, cx is 160 and a label's x is 240.
    const float cx = winSize.width / 2 - origin.x;
    AddPicture("avatar_004.png", cx, 160);
    AddPicture("avatar_010.png", 147, 47);
    AddPicture("avatar_007.png", 160, kMessageY);
    rankingButton = AddPicture("avatar_011.png", cx, kFirstButtonY);
    AddTextLabel(Text("avatarText1"), {origin.x + cx, origin.y + kFirstButtonY});
    friendButton = AddPicture("avatar_011.png", cx, kFirstButtonY + kButtonStep);
    AddTextLabel(Text("avatarText2"), {origin.x + cx, origin.y + kFirstButtonY + kButtonStep});
    settingButton = AddPicture("avatar_011.png", cx, kFirstButtonY + 2 * kButtonStep);
    AddTextLabel(Text("avatarText3"), {origin.x + cx, origin.y + kFirstButtonY + 2 * kButtonStep});
    // One highlight serves all three buttons: ToucheBegan moves it onto the button that was
    // touched.
    highlight = AddPicture("avatar_013.png", cx, kFirstButtonY);
    highlight->setVisible(false);
    // Type 0 only gives the sprite a first rectangle; UpdateAvatar, further down, sets the stored
    // type once the sprite and the nickname label exist.
    eng::Rect firstAvatar;
    GameAppBase::GetAvatarRect(0, firstAvatar);
    avatarSprite = AddAvatarSprite(firstAvatar, 48, 46, 4);

    nicknameLabel = AddNicknameLabel(settings ? settings->avatarInfo.nickName : "", {0, 0, 0});
    messageLabel = avatar::MakeLabel(Text("avatarMessage2"), 14, kMessageBox, eng::TextAlignment::Center,
                                     {255, 255, 255});
    messageLabel->setPosition(At(cx, kMessageY));
    addChild(messageLabel.get());
    AddFadeSprite(messageLabel.get());
    state = kStateCheckAccount;
    UpdateUserID(nullptr);
    UpdateAvatar(settings ? settings->avatarInfo.type : 0);
    // The account check runs every half second.
    schedule(
        [this](float dt) {
            sinceTick += dt;
            // The small tolerance lets a sum that rounding left just under 0.5, such as thirty
            // frames of 1/60, count as a full interval instead of waiting one more frame.
            if (sinceTick + 1e-4f < kTickInterval) return;
            const float step = sinceTick;
            sinceTick = 0;
            // The tick gets the time that really passed, not the nominal interval, so the account
            // timeout stays right at low frame rates.
            tick(step);
        },
        "tick");
}

void TitleNodeAvatarIdle::tick(float dt) {
    if (!settings) return;
    // Flush runs in every state, so it goes on after the account check has ended.
    avatar::AvatarInfoSender::Flush(socketManager);
    if (state == kStateCheckAccount) {
        if (!settings->avatarInfo.accountID.empty()) {
            state = kStateIdle;
            return;
        }
        // Without a socket manager the state still moves on; the wait then times out and the
        // message tells the player.
        if (socketManager) socketManager->MakeNewAccount();
        elapsed = 0;
        state = kStateWaitAccount;
    } else if (state == kStateWaitAccount) {
        elapsed += dt;
        if (!settings->avatarInfo.accountID.empty()) {
            avatar::AvatarInfoSender::Send(socketManager);
            UpdateUserID(nullptr);
            // At 0.5 seconds a tick, the 3 second limit is reached after about six ticks. Nothing
            // leaves kStateIdle again, so this screen asks for an account only once.
            state = kStateIdle;
        } else if (elapsed >= kAccountTimeout) {
            UpdateUserID("avatarMessage8");
            state = kStateIdle;
        }
    }
}

// A key forces that text. With nullptr the text follows the data: a missing friend ID gives
// avatarMessage8, otherwise showFriendID chooses between the ID and avatarMessage2.
void TitleNodeAvatarIdle::UpdateUserID(const char* key) {
    std::string text;
    if (key) {
        text = Text(key);
    } else if (!settings || settings->avatarInfo.friendID.empty()) {
        text = Text("avatarMessage8");
    } else if (showFriendID) {
        text = avatar::FormatWithString(Text("avatarMessage7"), settings->avatarInfo.friendID);
    } else {
        text = Text("avatarMessage2");
    }
    avatar::SetLabelText(messageLabel.get(), text);
}

std::string TitleNodeAvatarIdle::GetMessageText() const {
    return messageLabel ? messageLabel->getString() : std::string();
}

void TitleNodeAvatarIdle::UpdateAvatar(int type) {
    eng::Rect rect;
    GameAppBase::GetAvatarRect(type, rect);
    if (avatarSprite) avatarSprite->setTextureRect(rect);
    avatar::SetLabelText(nicknameLabel.get(), settings ? settings->avatarInfo.nickName : "");
}

void TitleNodeAvatarIdle::UpdateAvatarInfo() {
    UpdateAvatar(settings ? settings->avatarInfo.type : 0);
}

void TitleNodeAvatarIdle::SetScrollEnabled(bool enabled) {
    if (parentLayer) parentLayer->SetEnableScroll(enabled);
}

// Only records the target; the action waits for ToucheEnded. The result is false whether or not
// something was hit, unless a sub screen answers instead.
bool TitleNodeAvatarIdle::ToucheBegan(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheBegan(touches);
    eng::Vec2 gl, ui;
    if (!FirstTouch(touches, gl, ui)) return false;
    const struct {
        eng::Sprite* button;
        int pressed;
    } buttons[] = {
        {rankingButton.get(), kRanking}, {friendButton.get(), kFriendID}, {settingButton.get(), kSetting}};
    for (const auto& b : buttons) {
        if (!IsHitButton(b.button, gl)) continue;
        if (highlight) {
            highlight->setPosition(b.button->getPosition());
            highlight->setVisible(true);
        }
        pressed = b.pressed;
    }
    // This area is tested in ui coordinates, the buttons in gl. It reaches from y 68 to 132 below
    // origin.y, that is 32 to either side of kMessageY.
    if (eng::Rect(origin.x + 16, origin.y + kMessageY - 32, 288, 64).containsPoint(ui)) pressed = kMessage;
    return false;
}

bool TitleNodeAvatarIdle::ToucheMoved(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheMoved(touches);
    // Any movement drops the press, so a swipe that starts on a button opens nothing.
    pressed = kNone;
    if (highlight) highlight->setVisible(false);
    return false;
}

// Holds the screen in subScreen, which from then on receives the touches. With fadeOut false this
// screen is left as it is under the new one, as for the friend ID entry.
void TitleNodeAvatarIdle::OpenSubScreen(TitleNodeAvatarBase* screen, bool fadeOut) {
    subScreen = screen;
    if (!screen) return;
    addChild(screen, kSubScreenZ);
    if (fadeOut) Fadeout(false);
}

bool TitleNodeAvatarIdle::GoBack() {
    // False means that nothing here used the back action, as when no sub screen is open.
    return subScreen && subScreen->GoBack();
}

bool TitleNodeAvatarIdle::ToucheEnded(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheEnded(touches);
    switch (pressed) {
    case kRanking:
        SetScrollEnabled(false);
        PlayEffect(sound::button);
        OpenSubScreen(TitleNodeAvatarRanking::create(this), true);
        break;
    case kFriendID:
        SetScrollEnabled(false);
        PlayEffect(sound::button);
        OpenSubScreen(TitleNodeAvatarFriendID::create(this), false);
        break;
    case kSetting:
        SetScrollEnabled(false);
        PlayEffect(sound::button);
        OpenSubScreen(TitleNodeAvatarSetting::create(this), true);
        break;
    case kMessage:
        PlayEffect(sound::button);
        showFriendID = !showFriendID;
        UpdateUserID(nullptr);
        break;
    default:
        break;
    }
    // Cleared after every release, or a later release without a hit would repeat the old action.
    pressed = kNone;
    if (highlight) highlight->setVisible(false);
    return false;
}

void TitleNodeAvatarIdle::CloseScreen(int value) {
    if (parentLayer) {
        // The page is told first, since the sub screen may have changed the avatar or the
        // nickname.
        parentLayer->UpdateAvatarInfo();
        parentLayer->SetEnableScroll(true);
    }
    if (subScreen) {
        subScreen->Fadeout(true);
        // Dropping the reference right after starting the fade returns touches to this screen
        // without waiting for the fade to end.
        subScreen = nullptr;
    }
    Fadein(value);
}

/*
 * Lets the player pick an avatar and a nickname, and keeps the dialog open until there is a
 * nickname. ToucheBegan stores what was hit in pressed and ToucheEnded acts on it, opening the
 * chooser as subScreen, which then gets the touches, or a text field over the nickname.
 * CloseScreen, called by the chooser, and EditBoxEnd write the result into settings and set
 * sendOnClose when something changed; closing then sends and saves it once. UpdateAvatar brings
 * the picture and labels in line with settings after each change.
 */
#include "title/TitleNodeAvatarSetting.h"

#include "app/GameAppBase.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/scene/LabelTTF.h"
#include "online/SocketManager.h"
#include "save/CSettings.h"
#include "title/AvatarEditBox.h"
#include "title/AvatarInfoSender.h"
#include "title/AvatarText.h"
#include "title/TitleArt.h"
#include "title/TitleNodeAvatarChangeAvatar.h"

namespace {
constexpr int kSubScreenZ = 100;
// The edit box writes its text this far in from its left edge; the box starts that much before the
// field so that typed text stands where the nickname is drawn.
constexpr float kEditTextInset = 4;
// Each flash is 0.12 s red and 0.12 s white, so three last 0.72 s.
constexpr int kFlashes = 3;
constexpr float kFlashTime = 0.12f;
const eng::Color3B kFlashColor{255, 96, 96};
} // namespace

TitleNodeAvatarSetting* TitleNodeAvatarSetting::create(TitleNodeAvatarDelegate* delegate) {
    auto* screen = new TitleNodeAvatarSetting();
    screen->delegate = delegate;
    screen->Init();
    return eng::autoreleased(screen);
}

TitleNodeAvatarSetting::~TitleNodeAvatarSetting() {
    // The field can still be held elsewhere, so it is told to stop calling this object before it
    // goes.
    if (editBox) editBox->setDelegate(nullptr);
}

void TitleNodeAvatarSetting::Init() {
    TitleNodeAvatarBase::Init();
    const float cx = winSize.width / 2 - origin.x;
    AddPicture("avatar_004.png", cx, 160);
    plate = AddPicture("avatar_010.png", 147, 47);
    eng::Rect firstAvatar;
    GameAppBase::GetAvatarRect(0, firstAvatar);
    avatarSprite = AddAvatarSprite(firstAvatar, 48, 46, 4);
    closeButton = AddPicture("avatar_009.png", 296, 24);
    closePressed = AddPicture("avatar_012.png", 296, 24);
    closePressed->setVisible(false);
    changeButton = AddPicture("avatar_011.png", cx, 120);
    AddTextLabel(Text("avatarText4"), {origin.x + cx, origin.y + 120});
    nicknameButton = AddPicture("avatar_011.png", cx, 184);
    AddTextLabel(Text("avatarText5"), {origin.x + cx, origin.y + 184});
    highlight = AddPicture("avatar_013.png", cx, 120);
    highlight->setVisible(false);

    const eng::Size helpSize = AddPicture("avatar_008.png", 160, 264)->getContentSize();
    eng::LabelTTF* help = avatar::MakeLabel(Text("avatarText6"), 16, {helpSize.width - 32, helpSize.height},
                                            eng::TextAlignment::Left, {255, 255, 255});
    help->setPosition(At(160, 264));
    addChild(help);
    AddFadeSprite(help);
    nicknameLabel = AddNicknameLabel("", {0, 0, 0});
    placeholderLabel = AddNicknameLabel(Text("initAvatarNickname"), {166, 166, 166});
    // What the dialog is for, under the field: on a first launch, the nickname to choose.
    const bool firstLaunch = settings && settings->avatarInfo.nickName.empty();
    headingLabel = avatar::MakeLabel("", 16, {288, 20}, eng::TextAlignment::Center, {64, 64, 96});
    headingLabel->setPosition(At(160, kHintY));
    addChild(headingLabel.get());
    AddFadeSprite(headingLabel.get());
    UpdateAvatar();
    Fadein(0);
    // Comes after UpdateAvatar, which shows one of the two nickname labels; the entry hides both
    // while it is open.
    if (firstLaunch) OpenNicknameEntry(true);
}

void TitleNodeAvatarSetting::UpdateAvatar() {
    if (!settings) return;
    eng::Rect rect;
    GameAppBase::GetAvatarRect(settings->avatarInfo.type, rect);
    if (avatarSprite) avatarSprite->setTextureRect(rect);
    const std::string& name = settings->avatarInfo.nickName;
    avatar::SetLabelText(nicknameLabel.get(), name);
    if (nicknameLabel) nicknameLabel->setVisible(!name.empty());
    if (placeholderLabel) placeholderLabel->setVisible(name.empty());
    // Hint and heading have the same position. The hint goes first when there is a nickname, so
    // that the check below can bring the heading back.
    if (hintLabel && !name.empty()) hintLabel->setVisible(false);
    if (headingLabel) {
        headingLabel->setString(Text(name.empty() ? "avatarChooseNickname" : "avatarText3"));
        if (!(hintLabel && hintLabel->isVisible())) headingLabel->setVisible(true);
    }
}

bool TitleNodeAvatarSetting::ToucheBegan(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheBegan(touches);
    eng::Vec2 gl, ui;
    if (!FirstTouch(touches, gl, ui)) return true;
    const bool hasNickname = settings && !settings->avatarInfo.nickName.empty();
    if (IsHitButton(closeButton, gl)) {
        if (closePressed) closePressed->setVisible(true);
        // The choice is made at the press; ToucheEnded doesn't look at the nickname again.
        pressed = hasNickname ? kClose : kCloseWithoutNickname;
    } else if (IsHitButton(changeButton, gl)) {
        if (highlight) {
            highlight->setPosition(changeButton->getPosition());
            highlight->setVisible(true);
        }
        pressed = kChangeAvatar;
    } else if (eng::Rect(origin.x + 94, origin.y + 26, 176, 32).containsPoint(ui)) {
        // The field itself, x 94 to 270 and y 26 to 58 from the origin, works like the nickname
        // button but shows no highlight.
        pressed = kEditNickname;
    } else if (IsHitButton(nicknameButton, gl)) {
        if (highlight) {
            highlight->setPosition(nicknameButton->getPosition());
            highlight->setVisible(true);
        }
        pressed = kEditNickname;
    }
    return true;
}

bool TitleNodeAvatarSetting::ToucheMoved(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheMoved(touches);
    return true;
}

// As the close button: without a nickname the dialog stays, says why and opens the entry.
bool TitleNodeAvatarSetting::GoBack() {
    if (subScreen) return subScreen->GoBack();
    const bool hasNickname = settings && !settings->avatarInfo.nickName.empty();
    pressed = hasNickname ? kClose : kCloseWithoutNickname;
    // ToucheEnded goes by pressed alone unless a sub-screen is open, so no touch is needed.
    return ToucheEnded({});
}

bool TitleNodeAvatarSetting::ToucheEnded(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheEnded(touches);
    // Taken and cleared first, since the dialog may be gone after the delegate call below.
    const int was = pressed;
    pressed = kNone;
    if (closePressed) closePressed->setVisible(false);
    if (highlight) highlight->setVisible(false);
    switch (was) {
    case kClose:
        PlayEffect(sound::button);
        // Changes are collected while the dialog is open, so several edits cost one send and one
        // save, and closing without a change costs none.
        if (sendOnClose) {
            avatar::AvatarInfoSender::Send(app ? app->GetSocketManager() : nullptr);
            if (settings) settings->Save();
        }
        // The owner may remove this dialog at once: nothing of ours after the call.
        if (delegate) delegate->CloseScreen(0);
        return true;
    case kChangeAvatar:
        PlayEffect(sound::button);
        // The chooser covers the field: a field only waiting for the keys gives way.
        if (editBox && editBox->isWaitingForKeys()) editBox->close();
        subScreen = TitleNodeAvatarChangeAvatar::create(this);
        addChild(subScreen.get(), kSubScreenZ);
        break;
    case kEditNickname:
        PlayEffect(sound::button);
        OpenNicknameEntry();
        break;
    case kCloseWithoutNickname:
        // It stays open until a nickname is chosen: say so, and open the entry.
        PlayEffect(sound::locked_door_rattle);
        ShowNicknameHint();
        OpenNicknameEntry();
        break;
    default:
        break;
    }
    return true;
}

void TitleNodeAvatarSetting::ShowNicknameHint() {
    // Made on first need and kept; UpdateAvatar hides it once a nickname is set.
    if (!hintLabel) {
        hintLabel = avatar::MakeLabel(Text("avatarNicknameFirst"), 16, {288, 20}, eng::TextAlignment::Center,
                                      {200, 32, 32});
        hintLabel->setPosition(At(160, kHintY));
        addChild(hintLabel.get());
        AddFadeSprite(hintLabel.get());
    }
    hintLabel->setVisible(true);
    if (headingLabel) headingLabel->setVisible(false);
    if (!plate) return;
    std::vector<eng::FiniteTimeAction*> steps; // autoreleased, kept by the sequence
    // The callbacks hold their own reference, so the plate stays alive as long as the action does.
    eng::RefPtr<eng::Sprite> flashed = plate;
    for (int i = 0; i < kFlashes; ++i) {
        steps.emplace_back(eng::CallFunc::create([flashed] { flashed->setColor(kFlashColor); }));
        steps.emplace_back(eng::DelayTime::create(kFlashTime));
        steps.emplace_back(eng::CallFunc::create([flashed] { flashed->setColor({255, 255, 255}); }));
        steps.emplace_back(eng::DelayTime::create(kFlashTime));
    }
    // The flash runs on the dialog, not on the plate, so it is looked for by its tag here.
    stopActionByTag(kFlashTag);
    // A flash stopped halfway could leave the plate red, so the colour is reset before the new one
    // starts.
    plate->setColor({255, 255, 255});
    eng::Action* flash = eng::Sequence::create(steps);
    flash->setTag(kFlashTag);
    runAction(flash);
}

void TitleNodeAvatarSetting::OpenNicknameEntry(bool forKeys) {
    if (editBox && editBox->isOpen()) {
        // The field opened for the keys is now the player's choice: touches on it no longer pass.
        if (!forKeys && editBox->isWaitingForKeys()) editBox->open();
        return;
    }
    if (editBox) {
        // Closed, its end not handled yet (it comes a frame later): a new entry takes its place.
        editBox->setDelegate(nullptr);
        editBox->removeFromParent();
        editBox = nullptr;
    }
    // Otherwise the labels would show behind the typed text.
    if (nicknameLabel) nicknameLabel->setVisible(false);
    if (placeholderLabel) placeholderLabel->setVisible(false);
    avatar::EditBoxSpec spec;
    // Over the field where the nickname is written, not over the close button beside it.
    const eng::Rect field = avatar::NicknameField();
    // For a field at x 100 and 150 wide the box starts at 96, is 154 wide and has its centre at 96
    // + 77 = 173; its right edge stays at 250, the same as the field's.
    spec.position = At(field.origin.x - kEditTextInset + (field.size.width + kEditTextInset) / 2,
                       field.origin.y + field.size.height / 2);
    spec.size = eng::Size(field.size.width + kEditTextInset, field.size.height);
    spec.placeholder = Text("initAvatarNickname");
    spec.maxLength = kNicknameLength;
    spec.text = settings ? settings->avatarInfo.nickName : "";
    spec.forKeys = forKeys;
    editBox = avatar::OpenEditBox(*this, spec, this);
}

void TitleNodeAvatarSetting::editBoxEditingDidEnd(eng::TextEditBox* box) {
    // The field is still in its own notification, so its removal waits for an action of the
    // dialog; keep holds it until then.
    eng::RefPtr<eng::TextEditBox> keep(box);
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(0), eng::CallFunc::create([this, keep] { EditBoxEnd(keep.get()); })}));
}

void TitleNodeAvatarSetting::EditBoxEnd(eng::TextEditBox* box) {
    // OpenNicknameEntry may have put a new field in place meanwhile; the end of the old one is
    // then ignored.
    if (!box || box != editBox.get()) return;
    const std::string text = avatar::CleanText(box->getText(), 32);
    // Empty text leaves the old nickname, and unchanged text causes no send.
    if (!text.empty() && settings && text != settings->avatarInfo.nickName) {
        sendOnClose = true;
        settings->avatarInfo.nickName = text;
    }
    box->setDelegate(nullptr);
    box->removeFromParent();
    editBox = nullptr;
    // UpdateAvatar sets this again from the nickname, but it returns early without settings, and
    // then this line brings the label back.
    if (nicknameLabel) nicknameLabel->setVisible(true);
    UpdateAvatar();
}

void TitleNodeAvatarSetting::CloseScreen(int type) {
    if (settings) {
        // Picking the same avatar again sets nothing, but leaves a flag set by an earlier change.
        if (type != settings->avatarInfo.type) sendOnClose = true;
        settings->avatarInfo.type = type;
    }
    UpdateAvatar();
    if (subScreen) {
        subScreen->Fadeout(true);
        // With the reference dropped, touches go to the dialog again at once, even while the
        // chooser fades out.
        subScreen = nullptr;
    }
}

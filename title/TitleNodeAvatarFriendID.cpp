#include "title/TitleNodeAvatarFriendID.h"

#include "app/GameAppBase.h"
#include "engine/action/Action.h"
#include "engine/scene/LabelTTF.h"
#include "save/CSettings.h"
#include "title/AvatarEditBox.h"
#include "title/AvatarText.h"
#include "title/TitleArt.h"
#include "title/TitleNodeAvatarMessage.h"
#include <algorithm>

namespace {
constexpr int kMessageZ = 120;
constexpr int kZ = 100;
constexpr float kFieldLineHeight = 48;
} // namespace

TitleNodeAvatarFriendID* TitleNodeAvatarFriendID::create(TitleNodeAvatarDelegate* delegate) {
    auto* screen = new TitleNodeAvatarFriendID();
    screen->delegate = delegate;
    screen->Init();
    return eng::autoreleased(screen);
}

TitleNodeAvatarFriendID::~TitleNodeAvatarFriendID() {
    // The manager and the edit box were both given this screen to call back; a call after its
    // destruction would reach a dead object.
    if (pendingManager) pendingManager->Cancel();
    if (editBox) editBox->setDelegate(nullptr);
}

void TitleNodeAvatarFriendID::Init() {
    TitleNodeAvatarBase::Init();
    const float cx = winSize.width / 2 - origin.x;
    AddDimmer(cx, 160);
    // The field's text line is its bottom 48 points; what is above hides the page's avatar.
    eng::Sprite* field = AddPicture("avatar_002.png", cx, 52, kZ);
    field->setAnchorPoint({0.5f, kFieldLineHeight / 2 / field->getContentSize().height});
    idLabel = avatar::MakeLabel("", 16, {256, 30}, eng::TextAlignment::Left, {0, 0, 0});
    idLabel->setPosition(At(cx, 52));
    addChild(idLabel, kZ);
    AddFadeSprite(idLabel);
    if (settings && settings->avatarInfo.rankingFriendID.size() < kMaxFriends) {
        avatar::EditBoxSpec spec;
        spec.position = At(cx, 52);
        spec.placeholder = Text("avatarText2");
        spec.maxLength = kFriendIDLength;
        spec.inputMode = 4;
        spec.inputFlag = 2;
        editBox = avatar::OpenEditBox(*this, spec, this);
    } else {
        ShowMessage(Text("avatarMessage9"));
    }
    schedule([this](float dt) { tick(dt); }, "tick");
}

void TitleNodeAvatarFriendID::ShowMessage(const std::string& text) {
    // This screen is the message's delegate, so the message's closing comes back through
    // CloseScreen.
    messageScreen = TitleNodeAvatarMessage::create(this, text.c_str());
    addChild(messageScreen.get(), kMessageZ);
}

bool TitleNodeAvatarFriendID::ToucheBegan(const eng::TouchSet& touches) {
    if (messageScreen) return messageScreen->ToucheBegan(touches);
    return true;
}

bool TitleNodeAvatarFriendID::ToucheMoved(const eng::TouchSet& touches) {
    if (messageScreen) return messageScreen->ToucheMoved(touches);
    return true;
}

// The entry closes itself once its text is entered (the text field takes the keys until then); while
// the server is asked it stays.
bool TitleNodeAvatarFriendID::GoBack() {
    if (messageScreen) return messageScreen->GoBack();
    return true;
}

bool TitleNodeAvatarFriendID::ToucheEnded(const eng::TouchSet& touches) {
    if (messageScreen) return messageScreen->ToucheEnded(touches);
    return true;
}

void TitleNodeAvatarFriendID::editBoxEditingDidEnd(eng::TextEditBox* box) {
    // The box is taken away on a following frame, outside its own notification.
    eng::RefPtr<eng::TextEditBox> keep(box);
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(0), eng::CallFunc::create([this, keep] { EditBoxEnd(keep.get()); })}));
}

void TitleNodeAvatarFriendID::EditBoxEnd(eng::TextEditBox* box) {
    // editBox is null after the first pass, so a second end notice for the same box stops here.
    if (!box || box != editBox.get()) return;
    const std::string text = avatar::CleanText(box->getText(), 32);
    // Detached before it is removed, so the removal cannot bring another end notice.
    box->setDelegate(nullptr);
    box->removeFromParent();
    editBox = nullptr;
    avatar::SetLabelText(idLabel.get(), text);
    const bool own = settings && text == settings->avatarInfo.friendID;
    if (text.empty() || own) {
        // The delegate may let go of this screen during the call, so nothing of ours is used after
        // it.
        if (delegate) delegate->CloseScreen(255);
        return;
    }
    if (!app || !app->IsInternetConnection()) {
        // Nothing can answer: say so now rather than wait.
        OnRecvSystemResCheckFriendID(-1, "");
        return;
    }
    // Sent by the tick as soon as the shared manager is free; the time-out counts from here.
    checkWanted = text;
    checkElapsed = 0;
}

// Only records the answer and touches no nodes; tick acts on it when it sees responseArrived.
// Clearing pendingManager ends the check for IsChecking and stops the time-out.
void TitleNodeAvatarFriendID::OnRecvSystemResCheckFriendID(int value, const char* nickname) {
    result = value;
    friendNickname = nickname ? nickname : "";
    pendingManager = nullptr;
    responseArrived = true;
}

void TitleNodeAvatarFriendID::tick(float dt) {
    if (!checkWanted.empty()) {
        // A manager of the screen's own: the application's one may be busy with the account.
        if (!ownManager) ownManager = GameAppBase::CreateSocketManager();
        SocketManager* manager = ownManager.get();
        if (manager && manager->IsEnableConnect()) {
            // Set before the request, so that an answer arriving inside the call clears it and is
            // not overwritten afterwards.
            pendingManager = manager;
            manager->ReqCheckFriendID(checkWanted.c_str(), this);
            // Emptied only after the call, which is given a pointer into this string.
            checkWanted.clear();
        }
    }
    // The wait for a free manager counts as well as the wait for the answer: with ticks of 0.5 s
    // the twentieth reaches the 10 s limit.
    if (pendingManager || !checkWanted.empty()) {
        checkElapsed += dt;
        if (checkElapsed >= kCheckTimeout) {
            // Has to come before the callback below, which sets pendingManager to null.
            if (pendingManager) pendingManager->Cancel();
            checkWanted.clear();
            // Sets responseArrived, so the failure message is shown further down in this same
            // tick.
            OnRecvSystemResCheckFriendID(-1, "");
        }
    }
    if (!responseArrived) return;
    // Reset at once, so that one answer brings up one message.
    responseArrived = false;
    std::string message;
    if (result < 0) {
        message = Text("avatarMessage6");
    } else if (result > 0) {
        message = avatar::FormatWithString(Text("avatarMessage4"), friendNickname);
        // Read back from the label, where EditBoxEnd put it, because checkWanted is empty by now.
        const std::string id = idLabel ? idLabel->getString() : std::string();
        if (settings && !id.empty()) {
            // A friend already listed stays listed once: a second copy would only take a place.
            if (!settings->IsRankingFriendID(id.c_str())) settings->avatarInfo.rankingFriendID.push_back(id);
            settings->Save();
        }
    } else {
        message = Text("avatarMessage5");
    }
    ShowMessage(message);
}

// The message may be calling from its own touch handler, so RemoveScreen keeps it alive until that
// returns, even though our reference is dropped here. The value is ignored: after a success or a
// failure alike the entry closes with 255.
void TitleNodeAvatarFriendID::CloseScreen(int) {
    if (messageScreen) {
        RemoveScreen(messageScreen.get());
        messageScreen = nullptr;
    }
    if (delegate) delegate->CloseScreen(255);
}

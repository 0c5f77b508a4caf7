#pragma once
// The avatar page's main screen: the player's avatar, nickname and friend ID, and the buttons that
// open the friends' ranking, the friend ID entry and the avatar setting dialog. Built without an
// account, it asks the server for one and sends the avatar once it exists.
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarDelegate.h"

class SocketManager;
class PageScroller;

class TitleNodeAvatarIdle : public TitleNodeAvatarBase, public TitleNodeAvatarDelegate {
public:
    enum Pressed { kNone = 0, kRanking = 1, kFriendID = 2, kSetting = 3, kMessage = 4 };
    enum State { kStateIdle = 0, kStateCheckAccount = 1, kStateWaitAccount = 2 };
    static constexpr float kTickInterval = 0.5f;
    static constexpr float kAccountTimeout = 3.0f;

    static TitleNodeAvatarIdle* create(PageScroller* parentLayer);
    void Init() override;

    void CloseScreen(int value) override;
    void UpdateAvatarInfo() override;
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;

    int GetState() const { return state; }
    TitleNodeAvatarBase* GetSubScreen() const { return subScreen.get(); }
    std::string GetMessageText() const;

protected:
    TitleNodeAvatarIdle() = default;

private:
    void tick(float dt);
    void UpdateUserID(const char* key);
    void UpdateAvatar(int type);
    void OpenSubScreen(TitleNodeAvatarBase* screen, bool fadeOut);
    void SetScrollEnabled(bool enabled);

    SocketManager* socketManager = nullptr; // the application's
    PageScroller* parentLayer = nullptr;
    eng::RefPtr<eng::Sprite> rankingButton, friendButton, settingButton, highlight, avatarSprite;
    eng::RefPtr<TitleNodeAvatarBase> subScreen;
    eng::RefPtr<eng::LabelTTF> nicknameLabel, messageLabel;
    int pressed = kNone;
    int state = kStateCheckAccount;
    float elapsed = 0;
    float sinceTick = 0;
    bool showFriendID = true;
};

#pragma once
// The friend ID entry: the player types a friend's ID, the server confirms it, and the ID joins the
// friend list of the avatar ranking. Closes with CloseScreen(255).
#include "engine/io/TextEditBox.h"
#include "online/SocketManager.h"
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarDelegate.h"

class TitleNodeAvatarMessage;

class TitleNodeAvatarFriendID : public TitleNodeAvatarBase,
                                public TitleNodeAvatarDelegate,
                                public SocketManagerDelegate,
                                public eng::TextEditBoxDelegate {
public:
    static constexpr size_t kMaxFriends = 7;
    static constexpr int kFriendIDLength = 10;
    // A check without an answer by then (the server unreachable or silent) counts as failed.
    static constexpr float kCheckTimeout = 10.0f;

    static TitleNodeAvatarFriendID* create(TitleNodeAvatarDelegate* delegate);
    ~TitleNodeAvatarFriendID() override;
    void Init() override;

    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;

    // The message box closed.
    void CloseScreen(int value) override;
    void OnRecvSystemResCheckFriendID(int result, const char* nickname) override;
    void editBoxEditingDidEnd(eng::TextEditBox* box) override;

    // What the typed ID came to; the edit box's text as the host would deliver it.
    void EditBoxEnd(eng::TextEditBox* box);
    bool IsChecking() const { return pendingManager != nullptr || !checkWanted.empty(); }
    TitleNodeAvatarMessage* GetMessageScreen() const { return messageScreen.get(); }

protected:
    TitleNodeAvatarFriendID() = default;

private:
    void tick(float dt);
    void ShowMessage(const std::string& text);

    TitleNodeAvatarDelegate* delegate = nullptr;
    eng::RefPtr<TitleNodeAvatarMessage> messageScreen;
    eng::RefPtr<eng::LabelTTF> idLabel;
    eng::RefPtr<eng::TextEditBox> editBox;
    std::string friendNickname;
    std::string checkWanted; // the ID to check once the application's manager is free
    bool responseArrived = false;
    int result = 0;
    float checkElapsed = 0;
    eng::RefPtr<SocketManager> ownManager;
    SocketManager* pendingManager = nullptr; // ownManager during a check
};

#pragma once
// The avatar setting dialog: the avatar (changed through the chooser) and the nickname (typed in the
// platform's text input). Closing sends the avatar record and saves when anything changed, or always
// when the owner asked for it (the title page on a first launch). It cannot close without a nickname.
#include "engine/io/TextEditBox.h"
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarDelegate.h"

class TitleNodeAvatarChangeAvatar;

class TitleNodeAvatarSetting : public TitleNodeAvatarBase,
                               public TitleNodeAvatarDelegate,
                               public eng::TextEditBoxDelegate {
public:
    // kCloseWithoutNickname: the close button while there is no nickname yet; the dialog stays.
    enum Pressed { kNone = 0, kClose = 1, kChangeAvatar = 2, kEditNickname = 3, kCloseWithoutNickname = 4 };
    static constexpr int kNicknameLength = 8;

    static TitleNodeAvatarSetting* create(TitleNodeAvatarDelegate* delegate);
    ~TitleNodeAvatarSetting() override;
    void Init() override;

    void SetSendAvatarInfo() { sendOnClose = true; }
    bool IsSendOnClose() const { return sendOnClose; }
    // The avatar chooser closed with this type.
    void CloseScreen(int type) override;

    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;

    void editBoxEditingDidEnd(eng::TextEditBox* box) override;
    void EditBoxEnd(eng::TextEditBox* box);
    void UpdateAvatar();

protected:
    TitleNodeAvatarSetting() = default;

private:
    // forKeys: opened as the dialog opens, so that the first key typed lands in the field.
    void OpenNicknameEntry(bool forKeys = false);
    // Why the dialog did not close: the nickname plate flashes and a one-line hint shows under it.
    void ShowNicknameHint();
    static constexpr int kFlashTag = 17;
    static constexpr float kHintY = 80; // from the origin: between the plate and the first button

    TitleNodeAvatarDelegate* delegate = nullptr;
    eng::RefPtr<eng::Sprite> changeButton, nicknameButton, highlight, closeButton, closePressed, avatarSprite;
    eng::RefPtr<TitleNodeAvatarChangeAvatar> subScreen;
    eng::RefPtr<eng::Sprite> plate;
    eng::RefPtr<eng::LabelTTF> nicknameLabel, placeholderLabel, hintLabel, headingLabel;
    eng::RefPtr<eng::TextEditBox> editBox;
    int pressed = kNone;
    bool sendOnClose = false;
};

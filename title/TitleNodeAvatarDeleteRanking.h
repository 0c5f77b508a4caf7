/*
 * Declares a two-button dialog that keeps its own copy of the nickname and gives its answer
 * through a delegate.
 */
#pragma once
// Asks before a friend leaves the avatar ranking: Done closes with CloseScreen(1), Cancel with 0.
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarDelegate.h"

class TitleNodeAvatarDeleteRanking : public TitleNodeAvatarBase {
public:
    enum Pressed { kNone = 0, kDone = 1, kCancel = 2 };

    static TitleNodeAvatarDeleteRanking* create(TitleNodeAvatarDelegate* delegate, const char* nickname);
    void Init() override;
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet&) override { return true; }
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;

protected:
    TitleNodeAvatarDeleteRanking() = default;

private:
    // Not owned: a plain pointer that has to stay valid for as long as the dialog can take
    // touches.
    TitleNodeAvatarDelegate* delegate = nullptr;
    eng::RefPtr<eng::Sprite> doneButton, cancelButton, highlight;
    std::string nickname;
    // Holds a Pressed value from the start of a touch to its end.
    int pressed = kNone;
};

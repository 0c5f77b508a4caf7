#pragma once
// The avatar chooser: 105 avatars on three pages of 35 (5 across, 7 down, 36 points apart). Closes
// with CloseScreen(selected type).
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarDelegate.h"

class TitleNodeAvatarChangeAvatar : public TitleNodeAvatarBase {
public:
    enum Pressed { kNone = 0, kConfirm = 1, kPrevious = 2, kNext = 3 };
    static constexpr int kPerPage = 35;
    static constexpr int kPageCount = 3;

    static TitleNodeAvatarChangeAvatar* create(TitleNodeAvatarDelegate* delegate);
    void Init() override;
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;
    void UpdatePage();

    int GetPage() const { return page; }
    int GetSelected() const { return selected; }
    bool IsCursorVisible() const;

protected:
    TitleNodeAvatarChangeAvatar() = default;

private:
    // The type under a point of the engine's system on pageSprite, or -1 when off it.
    int CellAt(const eng::Vec2& gl, float columnInset) const;

    TitleNodeAvatarDelegate* delegate = nullptr;
    eng::RefPtr<eng::Sprite> confirmPressed, pageSprite, cursor;
    eng::RefPtr<eng::Sprite> preview; // the chosen avatar, large, left of the page
    int pressed = kNone;
    int page = 0;
    int selected = 0;
};

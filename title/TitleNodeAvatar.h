#pragma once
// Sub-page 5: the player's online identity. The page holds its header and the avatar page's main
// screen, which does the work; touches and avatar updates go through to it.
#include "title/TitleNodeBase.h"

class TitleNodeAvatarIdle;
class PageScroller;

class TitleNodeAvatar : public TitleNodeBase {
public:
    static TitleNodeAvatar* create(PageScroller* parentLayer);
    void Init() override;
    // The avatar data changed: redraw nickname and avatar.
    void UpdateAvatarInfo();
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;

    TitleNodeAvatarIdle* GetIdleScreen() const { return idleScreen.get(); }

protected:
    TitleNodeAvatar() = default;

private:
    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    PageScroller* parentLayer = nullptr; // the scroller owns this page
    eng::RefPtr<TitleNodeAvatarIdle> idleScreen;
};

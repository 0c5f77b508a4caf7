#pragma once
// The title screen's pager: the title page and the page collection joined in a ring of two, the
// blinking arrows at the screen edges and the ad strip. Every touch of the title scene passes here:
// arrows and ad strip first, then the current page, and only a touch the page leaves alone drags
// the pages. A release changes the page (a long swipe or a quick flick) or slides the pages back.
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "title/PageNode.h"
#include "title/PageScroller.h"
#include <memory>
#include <vector>

class AdLayer;
class GameAppBase;
class TitleNodeBase;

class TitleScrollLayer : public eng::LayerColor, public PageScroller {
public:
    // The flick window of this pager: its elapsed time advances twice a frame (0.25 s of real time).
    static constexpr float kFlickWindow = 0.5f;
    static constexpr float kPageMoveTime = 0.25f;
    // Idle once the ad strip has been switched on, a moment after the scroller starts.
    enum State { kStateIdle = 0, kStateWaitAd = 1 };
    // The arrow a touch began on.
    enum PressedArrow { kArrowNone = 0, kArrowLeft = 1, kArrowRight = 2 };

    static TitleScrollLayer* create();
    ~TitleScrollLayer() override;

    void ToucheBegan(const eng::TouchSet& touches);
    void ToucheMoved(const eng::TouchSet& touches);
    void ToucheEnded(const eng::TouchSet& touches);
    // Null: only forget the tracked touch (the application cancels touches).
    void ToucheCancelled(const eng::TouchSet* touches);

    void tick(float dt);
    void ScrollRightScreen() override;
    void SetEnableScroll(bool enable) override;
    void UpdateAdView() override;
    void UpdateAvatarInfo() override;
    // The back key goes to the page on screen.
    bool GoBack();

    AdLayer* GetAdLayer() const override { return adLayer.get(); }
    TitleNodeBase* GetCurrentPage() const { return currentPage ? currentPage->node.get() : nullptr; }
    const std::vector<std::unique_ptr<PageNode>>& GetPages() const { return pages; }
    bool IsScrollEnabled() const { return scrollEnabled; }
    // Every page sits at a multiple of the screen width, with no animation running.
    bool IsAtRest() const;

protected:
    TitleScrollLayer() = default;
    void Init();

private:
    void UpdatePos(bool toLeft);
    void Scroll(bool toLeft);
    void ScrollEnd();
    void tickStateWaitAd(float dt);
    void ReplaySwipe(int dir);
    bool InAdStrip(const eng::Vec2& uiPoint) const;
    bool HitsArrow(const eng::Sprite* arrow, const eng::Vec2& glPoint) const;
    bool PagesDisplaced() const;

    GameAppBase* app = nullptr;
    eng::RefPtr<AdLayer> adLayer;
    PageNode* currentPage = nullptr;
    std::vector<std::unique_ptr<PageNode>> pages;
    eng::Size winSize{320, 480};
    eng::Vec2 startPoint;
    eng::Vec2 lastPoint;
    float elapsed = 0;
    bool dragRight = false;
    bool scrollEnabled = true;
    bool tracking = false;
    bool dragging = false;
    bool pagesMoved = false;
    int state = kStateWaitAd;
    int pressedArrow = kArrowNone;
    eng::RefPtr<eng::Sprite> arrowLeft, arrowRight;
    eng::RefPtr<eng::Touch> trackedTouch;
};

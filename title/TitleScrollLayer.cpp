/*
 * Moves between two pages linked in a ring and passes touches that are not drags on to the current
 * page. ToucheBegan tracks one finger; once it leaves the dead zone the pages follow it, and
 * ToucheEnded either makes the neighbour current or lets the pages slide back. Scroll animates
 * both cases and blocks new drags until ScrollEnd runs. A tap on an arrow is replayed as a swipe
 * and so takes the same path. The layer starts in a waiting state, after which the ads are
 * switched on.
 */
#include "title/TitleScrollLayer.h"

#include "ads/views/AdLayer.h"
#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "title/TitleArt.h"
#include "title/TitleNodeCollectionBase.h"
#include "title/TitleNodePageCollection.h"
#include "title/TitleNodeTitle.h"
#include "title/TitleRules.h"
#include <cmath>

namespace {
// The arrow's box widened by 10 points on both sides and reaching 20 points further down.
const eng::Rect kArrowTolerance(-10, -20, 20, 20);
constexpr float kAdStripHeight = 50;
constexpr int kReplaySteps = 32;

// Rests for half a second, darts out to the second point and eases back to the first, without end.
eng::Action* Nudge(const eng::Vec2& rest, const eng::Vec2& out) {
    return eng::RepeatForever::create(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), eng::MoveTo::create(0.2f, out), eng::MoveTo::create(0.5f, rest)}));
}
} // namespace

TitleScrollLayer* TitleScrollLayer::create() {
    auto* layer = new TitleScrollLayer();
    layer->Init();
    return eng::autoreleased(layer);
}

TitleScrollLayer::~TitleScrollLayer() = default;

void TitleScrollLayer::Init() {
    initWithColor({0, 0, 0, 0});
    app = GameAppBase::shared();
    winSize = eng::Director::instance().getWinSize();

    TitleNodeTitle* titlePage = TitleNodeTitle::create();
    TitleNodePageCollection* collection = TitleNodePageCollection::create(this);
    titlePage->setParentLayer(this);
    addChild(titlePage, 2);
    addChild(collection, 3);
    // The collection starts one screen to the right of the title page, out of view.
    collection->setPosition(titlePage->getPositionX() + winSize.width, titlePage->getPositionY());

    auto first = std::make_unique<PageNode>();
    auto second = std::make_unique<PageNode>();
    first->node = titlePage;
    second->node = collection;
    // With two pages each is both the next and the previous of the other. The links are plain
    // pointers; the entries are owned by pages and keep their addresses when the unique_ptrs move
    // into it.
    first->next = first->prev = second.get();
    second->next = second->prev = first.get();
    currentPage = first.get();
    // The title page must stay at the front: ScrollEnd recognises the return to it by that
    // position.
    pages.push_back(std::move(first));
    pages.push_back(std::move(second));

    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("system.png", 10);
    addChild(batch, 10);
    arrowLeft = title::AddPlainSprite(batch, art::system::arrow_left, 16, 228);
    arrowRight = title::AddPlainSprite(batch, art::system::arrow_right, winSize.width - 16, 228);
    arrowLeft->runAction(Nudge(title::UI(16, 228), title::UI(12, 228)));
    arrowRight->runAction(Nudge(title::UI(winSize.width - 16, 228), title::UI(winSize.width - 12, 228)));

    adLayer = AdLayer::create();
    addChild(adLayer, 10);

    state = kStateWaitAd;
    schedule([this](float dt) { tick(dt); }, "tick");
}

void TitleScrollLayer::tick(float dt) {
    // One clock with two uses: the wait before the ads appear, and the age of the current touch
    // for the flick rule.
    elapsed += dt;
    if (state == kStateWaitAd) tickStateWaitAd(dt);
}

void TitleScrollLayer::tickStateWaitAd(float) {
    if (elapsed < 0.5f) return;
    if (adLayer) adLayer->SetShowAd(true);
    if (app) app->ShowAdView(true, 1.0f);
    elapsed = 0;
    state = kStateIdle;
}

bool TitleScrollLayer::InAdStrip(const eng::Vec2& uiPoint) const {
    TitleNodeBase* page = GetCurrentPage();
    // The strip is the bottom 50 points, so y 430 and below on a screen 480 high, and it counts
    // only while the page shows ads or its page mark.
    return page && (page->IsEnableShowAd() || page->IsShowPageMark()) &&
           uiPoint.y >= winSize.height - kAdStripHeight;
}

bool TitleScrollLayer::HitsArrow(const eng::Sprite* arrow, const eng::Vec2& glPoint) const {
    return app && arrow && app->IsHit(arrow, glPoint, kArrowTolerance);
}

void TitleScrollLayer::ToucheBegan(const eng::TouchSet& touches) {
    eng::Touch* any = title::PickTouch(touches);
    if (!any) return;
    const eng::Vec2 firstLoc = touches.front()->getLocationInView();
    const eng::Vec2 loc = any->getLocationInView();
    const eng::Vec2 hit = any->getLocation();

    if (HitsArrow(arrowLeft, hit))
        pressedArrow = kArrowLeft;
    else if (HitsArrow(arrowRight, hit))
        pressedArrow = kArrowRight;

    // The ad layer gets the first touch of the set, which need not be the finger the pager tracks.
    if (InAdStrip(firstLoc) && adLayer) adLayer->ToucheBegan(firstLoc);

    // A second finger while one is tracked reaches neither the page nor the pager.
    if (trackedTouch) return;
    trackedTouch = any;
    TitleNodeBase* page = GetCurrentPage();
    bool consumed = page && page->ToucheBegan(touches);
    // If the page consumed the touch, tracking is not switched on here, and without it no drag can
    // start.
    if (!consumed && scrollEnabled) {
        startPoint = lastPoint = loc;
        elapsed = 0;
        dragRight = false;
        tracking = true;
        dragging = false;
    }
}

void TitleScrollLayer::ToucheMoved(const eng::TouchSet& touches) {
    eng::Touch* any = title::PickTouch(touches, trackedTouch.get());
    if (!any) return;
    const eng::Vec2 loc = any->getLocationInView();

    // Small moves are dropped only until the drag begins; after that every step counts.
    if (!dragging && title::InDeadZone(startPoint.x, loc.x)) return;
    TitleNodeBase* page = GetCurrentPage();
    if (page && page->IsEnableShowAd() && loc.y >= winSize.height - kAdStripHeight) return;
    if (any != trackedTouch.get()) return;
    // The page is asked first, and true from it keeps the pages still. Once they have moved it is
    // no longer asked, so a press and a drag cannot run together.
    if (!pagesMoved && page && page->ToucheMoved(eng::TouchSet{any})) return;
    if (!scrollEnabled || !tracking) return;

    const float delta = loc.x - lastPoint.x;
    pagesMoved = true;
    if (!dragging) {
        // The drag is measured from where it left the dead zone; the pages do not move yet.
        dragging = true;
        lastPoint = loc;
        dragRight = startPoint.x < loc.x;
        // Puts the neighbour on the side the drag uncovers: to the left when the finger goes
        // right. In a ring of two the same page has to serve both sides.
        UpdatePos(dragRight);
        startPoint = loc;
        return;
    }
    const bool right = startPoint.x < loc.x;
    if (right == dragRight) {
        // Moves by the step since the last point, so all pages keep their distance from one
        // another.
        for (auto& entry : pages) entry->node->setPositionX(entry->node->getPositionX() + delta);
        lastPoint = loc;
        return;
    }
    // The finger crossed back over the start: the pages snap to rest and this touch is spent.
    dragRight = right;
    UpdatePos(right);
    pagesMoved = false;
    // Further moves of this finger no longer pull the pages, and its release changes nothing.
    tracking = false;
}

// Plays a whole swipe within one call. The finger goes from 160 in steps of one point; to the
// right it leaves the dead zone at 168, which becomes the new start, and lifts at 193. That is 25
// points with no time elapsed, more than the 16 a flick needs. A dir of +1 stands for a finger
// moving right, as the left arrow requires.
void TitleScrollLayer::ReplaySwipe(int dir) {
    // The real touch is forgotten first: ToucheBegan ignores a new finger while one is tracked,
    // and a remembered arrow would make ToucheEnded replay the swipe again.
    tracking = false;
    pagesMoved = false;
    pressedArrow = kArrowNone;
    trackedTouch = nullptr;
    eng::RefPtr<eng::Touch> touch = eng::autoreleased(new eng::Touch(0, {160, 0}));
    const eng::TouchSet set{touch.get()};
    ToucheBegan(set);
    for (int step = 1; step <= kReplaySteps; ++step) {
        touch->moveTo({160.0f + static_cast<float>(step * dir), 0});
        ToucheMoved(set);
    }
    touch->moveTo({160.0f + static_cast<float>((kReplaySteps + 1) * dir), 0});
    ToucheEnded(set);
}

void TitleScrollLayer::ToucheEnded(const eng::TouchSet& touches) {
    eng::Touch* any = title::PickTouch(touches, trackedTouch.get());
    if (!any) return;
    const eng::Vec2 firstLoc = touches.front()->getLocationInView();
    const eng::Vec2 loc = any->getLocationInView();
    const eng::Vec2 hit = any->getLocation();

    // An arrow works only if the finger went down and came up on it.
    if (pressedArrow == kArrowLeft && HitsArrow(arrowLeft, hit)) {
        ReplaySwipe(+1);
        return;
    }
    if (pressedArrow == kArrowRight && HitsArrow(arrowRight, hit)) {
        ReplaySwipe(-1);
        return;
    }
    pressedArrow = kArrowNone;

    if (InAdStrip(firstLoc) && adLayer) adLayer->ToucheEnded(firstLoc);

    // Another finger lifting leaves the tracked one and its drag as they are.
    if (!trackedTouch || (any != trackedTouch.get() && !title::Contains(touches, trackedTouch.get()))) return;

    // The page sees the tracked finger alone.
    const eng::RefPtr<eng::Touch> keep = trackedTouch;
    const eng::TouchSet own{keep.get()};
    trackedTouch = nullptr;
    TitleNodeBase* page = GetCurrentPage();
    // The finger never left the dead zone or the page kept its moves, so this is a plain tap for
    // the page.
    if (!dragging) {
        if (page) page->ToucheEnded(own);
        return;
    }
    if (scrollEnabled && tracking) {
        const int dx = title::TruncatedDistance(startPoint.x, loc.x);
        const int adx = std::abs(dx);
        if (title::IsPageChange(adx, elapsed, kFlickWindow, winSize.width)) {
            if (page) {
                // Cancel before end: the page gets to finish its touch, but no button is triggered
                // by a swipe.
                page->TouchCancel();
                page->ToucheEnded(own);
            }
            // The new page becomes current before Scroll, which brings the current page to x 0.
            // After a drag to the right the old page must leave on the right, hence the negated
            // direction.
            currentPage = startPoint.x < loc.x ? currentPage->next : currentPage->prev;
            Scroll(!dragRight);
        } else if (pagesMoved && (dx != 0 || PagesDisplaced())) {
            // Too short for a page change: the same page stays current, and its neighbour returns
            // to the side it came from.
            Scroll(dragRight);
        }
    }
    tracking = false;
    pagesMoved = false;
}

void TitleScrollLayer::ToucheCancelled(const eng::TouchSet* touches) {
    if (!touches) {
        // Forget the touch; pages it had pulled aside slide back rather than stay between two pages.
        const bool displaced = pagesMoved && scrollEnabled && PagesDisplaced();
        trackedTouch = nullptr;
        tracking = false;
        pagesMoved = false;
        if (displaced) Scroll(dragRight);
        return;
    }
    // A cancelled finger that is not the tracked one has no effect on the drag.
    if (!title::Contains(*touches, trackedTouch.get())) return;
    trackedTouch = nullptr;
    tracking = false;
    pagesMoved = false;
    if (dragging) Scroll(dragRight);
}

void TitleScrollLayer::UpdatePos(bool toLeft) {
    if (!currentPage) return;
    PageNode* entry = currentPage;
    int k = 0;
    // One round of the ring, starting at the current page: it gets x 0 and the next one sits a
    // screen away, at -320 for toLeft on a screen 320 wide.
    do {
        entry->node->setPositionX(title::PageX(k, toLeft, winSize.width));
        entry->node->SetPage(toLeft);
        entry = entry->next;
        ++k;
    } while (entry && entry != currentPage);
}

void TitleScrollLayer::Scroll(bool toLeft) {
    for (auto& entry : pages) entry->node->ScrollStart();
    // Stays off until ScrollEnd, so a touch during the slide cannot begin another drag.
    scrollEnabled = false;
    if (auto* collection = dynamic_cast<TitleNodePageCollection*>(GetCurrentPage()))
        collection->ScrollStart();

    PageNode* entry = currentPage;
    int k = 0;
    do {
        TitleNodeBase* node = entry->node.get();
        // Drops a slide still running, so two moves do not pull at the same page.
        node->stopAllActions();
        const eng::Vec2 target(title::PageX(k, toLeft, winSize.width), node->getPositionY());
        eng::MoveTo* move = eng::MoveTo::create(kPageMoveTime, target);
        // Only the current page carries the callback, so ScrollEnd runs once per slide and not
        // once per page.
        if (entry == currentPage)
            node->runAction(eng::Sequence::create({move, eng::CallFunc::create([this] { ScrollEnd(); })}));
        else
            node->runAction(move);
        entry = entry->next;
        ++k;
    } while (entry && entry != currentPage);
}

void TitleScrollLayer::ScrollEnd() {
    for (auto& entry : pages) entry->node->ScrollEnd();
    scrollEnabled = true;
    tracking = false;
    pagesMoved = false;
    // During the initial wait the ads are left to tickStateWaitAd.
    if (state != kStateWaitAd) UpdateAdView();
    // Back on the title page, the collections forget how far they were scrolled.
    if (currentPage == pages.front().get())
        for (auto& entry : pages)
            if (auto* collection = dynamic_cast<TitleNodeCollectionBase*>(entry->node.get()))
                collection->ClearScrollPos();
}

void TitleScrollLayer::ScrollRightScreen() {
    // Must run while the old page is still current: it sets the next one at the right edge. Then
    // the next becomes current and slides to 0, while the old one leaves to the left.
    UpdatePos(false);
    currentPage = currentPage->next;
    Scroll(true);
}

void TitleScrollLayer::SetEnableScroll(bool enable) {
    // Fades the arrows only; scrollEnabled is switched by Scroll and ScrollEnd.
    const uint8_t alpha = enable ? 255 : 0;
    for (eng::Sprite* arrow : {arrowLeft.get(), arrowRight.get()})
        if (arrow) arrow->runAction(eng::FadeTo::create(0.25f, alpha));
}

bool TitleScrollLayer::GoBack() {
    TitleNodeBase* page = GetCurrentPage();
    return page && page->GoBack();
}

void TitleScrollLayer::UpdateAdView() {
    TitleNodeBase* page = GetCurrentPage();
    if (!page || !adLayer) return;
    const bool wanted = page->IsEnableShowAd();
    // Calls the ad layer only on a real change, so repeated updates have no effect.
    if (wanted != adLayer->IsShowAd()) adLayer->SetShowAd(wanted);
}

void TitleScrollLayer::UpdateAvatarInfo() {
    for (auto& entry : pages)
        if (auto* collection = dynamic_cast<TitleNodePageCollection*>(entry->node.get()))
            collection->UpdateAvatarInfo();
}

bool TitleScrollLayer::PagesDisplaced() const {
    for (auto& entry : pages) {
        const float x = entry->node->getPositionX();
        // Whole screens count as rest: -320, 0 and 320 leave no remainder on a screen 320 wide,
        // while 24 does.
        if (std::fmod(std::fabs(x), winSize.width) != 0) return true;
    }
    return false;
}

bool TitleScrollLayer::IsAtRest() const {
    if (!scrollEnabled || PagesDisplaced()) return false;
    // Positions alone are not enough, since a page can stand on a whole screen while its move is
    // still running.
    for (auto& entry : pages)
        if (entry->node->getNumberOfRunningActions() != 0) return false;
    return true;
}

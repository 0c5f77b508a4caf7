/*
 * Lets the user swipe along a row of sub-pages. The current sub-page is offered a touch first, and
 * the row drags only with what it leaves. A release changes pageNo or keeps it, then Scroll
 * animates the sub-pages to the places that pageNo gives them, with touch off until ScrollEnd. In
 * this class pageNo is the index in the row, while firstPageNo holds the first page-mark number. A
 * false result from a move or release at a row end leaves the drag to the outer pager.
 */
#include "title/TitleNodeCollectionBase.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "title/TitleArt.h"
#include "title/TitleRules.h"
#include <cstdlib>

TitleNodeCollectionBase::~TitleNodeCollectionBase() = default;

void TitleNodeCollectionBase::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    winSize = eng::Director::instance().getWinSize();
    schedule([this](float dt) { tick(dt); }, "tick");
}

void TitleNodeCollectionBase::AddSubPage(TitleNodeBase* page) {
    if (!page) return;
    auto entry = std::make_unique<PageNode>();
    entry->node = page;
    page->setAnchorPoint({0, 1});
    addChild(page);
    pages.push_back(std::move(entry));
}

void TitleNodeCollectionBase::SetPage(bool toLeft) {
    // Only with no inner drag pending: a drag handed over at a row end keeps the row as it is.
    if (startPoint.x != lastPoint.x || pages.empty()) return;
    // A finger moving right brings this row in from the left, so it opens at its last sub-page;
    // with seven sub-pages that is index 6. Otherwise it opens at 0.
    pageNo = toLeft ? static_cast<int>(pages.size()) - 1 : 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        TitleNodeBase* page = pages[i]->node.get();
        page->setPositionX(title::RowX(static_cast<int>(i), pageNo, winSize.width));
        page->SetPage(toLeft);
    }
}

int TitleNodeCollectionBase::SetPageNo(int n) {
    firstPageNo = n;
    int used = 0;
    // A nested row may use several numbers, so each sub-page starts after those already used. With
    // n = 2 and three plain pages they get 2, 3 and 4, and the result is 3.
    for (auto& entry : pages) used += entry->node->SetPageNo(n + used);
    return used;
}

int TitleNodeCollectionBase::GetPageNo() {
    TitleNodeBase* page = GetCurrentSubPage();
    return page ? page->GetPageNo() : firstPageNo;
}

bool TitleNodeCollectionBase::IsPageEnd() const {
    const int last = static_cast<int>(pages.size()) - 1;
    return (pageNo == 0 && dragRight) || (pageNo == last && !dragRight);
}

void TitleNodeCollectionBase::UpdatePos(bool toLeft) {
    TitleNodeBase* page = GetCurrentSubPage();
    if (!page) return;
    page->setPositionX(0);
    // A nested row is left out because SetPage could move it to its first or last sub-page.
    if (!dynamic_cast<TitleNodeCollectionBase*>(page)) page->SetPage(toLeft);
}

bool TitleNodeCollectionBase::ToucheBegan(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!enableTouch || !touch) return false;
    dragging = false;
    TitleNodeBase* page = GetCurrentSubPage();
    // The row does not start tracking a touch that its sub-page takes.
    if (page && page->ToucheBegan(touches)) return false;
    startPoint = lastPoint = touch->getLocationInView();
    elapsed = 0;
    dragRight = false;
    tracking = true;
    return false;
}

bool TitleNodeCollectionBase::ToucheMoved(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return true;
    TitleNodeBase* page = GetCurrentSubPage();
    if (page && page->ToucheMoved(touches)) return true;
    if (!enableTouch || !tracking) return true;

    const eng::Vec2 loc = touch->getLocationInView();
    const float delta = loc.x - lastPoint.x;
    // The first move only fixes the direction and the reference point. From a start at 100, a move
    // to 110 shifts nothing and a further move to 125 shifts the row by 15.
    if (!dragging) {
        dragging = true;
        lastPoint = loc;
        dragRight = startPoint.x < loc.x;
        UpdatePos(dragRight);
        return !IsPageEnd();
    }
    const bool right = startPoint.x < loc.x;
    if (right != dragRight) {
        // Turning back: a middle sub-page follows the new direction; the ends keep the old one.
        const int last = static_cast<int>(pages.size()) - 1;
        if (pageNo != 0 && pageNo != last) dragRight = right;
        // lastPoint stays put here, so the next move makes up the distance. After 120, a turn to
        // 90 shifts nothing, and a move to 85 then shifts the row by -35.
        return true;
    }
    if (IsPageEnd()) return false;
    for (auto& entry : pages) {
        TitleNodeBase* sub = entry->node.get();
        sub->setPositionX(sub->getPositionX() + delta);
        if (!dynamic_cast<TitleNodeCollectionBase*>(sub)) sub->SetPage(dragRight);
        sub->TouchCancel();
    }
    lastPoint = loc;
    return true;
}

bool TitleNodeCollectionBase::GoBack() {
    TitleNodeBase* page = GetCurrentSubPage();
    return page && page->GoBack();
}

bool TitleNodeCollectionBase::ToucheEnded(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return true;
    const eng::Vec2 loc = touch->getLocationInView();
    if (!dragging) {
        TitleNodeBase* page = GetCurrentSubPage();
        if (page && page->ToucheEnded(touches)) return true;
    }
    if (!enableTouch || !tracking || !dragging) return true;
    if (IsPageEnd()) {
        tracking = false;
        startPoint = lastPoint = loc;
        return false;
    }
    const int dx = title::TruncatedDistance(startPoint.x, loc.x);
    const int adx = std::abs(dx);
    if (title::IsPageChange(adx, elapsed, kFlickWindow, winSize.width)) {
        // The row ends have already returned above, so this step cannot leave the range. It must
        // come before Scroll, which works out its targets from pageNo. Dragging right from index 2
        // gives 1.
        pageNo += dragRight ? -1 : 1;
        Scroll(!dragRight);
        BeginScrollToNextPage();
    } else if (dx != 0 || RowDisplaced()) {
        Scroll(dragRight);
    }
    tracking = false;
    startPoint = lastPoint = loc;
    return true;
}

void TitleNodeCollectionBase::Scroll(bool) {
    enableTouch = false;
    ScrollStart();
    for (size_t i = 0; i < pages.size(); ++i) {
        TitleNodeBase* page = pages[i]->node.get();
        page->stopAllActions();
        const eng::Vec2 target(title::RowX(static_cast<int>(i), pageNo, winSize.width), page->getPositionY());
        eng::MoveTo* move = eng::MoveTo::create(kRowMoveTime, target);
        // All moves take the same time, so one callback on the first sub-page is enough to end the
        // scroll once for the whole row.
        if (i == 0)
            page->runAction(eng::Sequence::create({move, eng::CallFunc::create([this] { ScrollEnd(); })}));
        else
            page->runAction(move);
    }
}

void TitleNodeCollectionBase::ScrollStart() {
    for (auto& entry : pages) entry->node->ScrollStart();
}

void TitleNodeCollectionBase::ScrollEnd() {
    for (auto& entry : pages) entry->node->ScrollEnd();
    dragging = false;
    enableTouch = true;
    tracking = false;
    // Equal x values tell SetPage that no drag is pending, so it may lay the row out again.
    startPoint.x = lastPoint.x;
    UpdatePageMark();
}

void TitleNodeCollectionBase::ClearScrollPos() {
    startPoint.x = lastPoint.x;
    for (auto& entry : pages)
        if (auto* inner = dynamic_cast<TitleNodeCollectionBase*>(entry->node.get())) inner->ClearScrollPos();
}

bool TitleNodeCollectionBase::RowDisplaced() const {
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]->node->getPositionX() != title::RowX(static_cast<int>(i), pageNo, winSize.width))
            return true;
    return false;
}

bool TitleNodeCollectionBase::IsRowAtRest() const {
    if (!enableTouch || RowDisplaced()) return false;
    for (auto& entry : pages)
        if (entry->node->getNumberOfRunningActions() != 0) return false;
    return true;
}

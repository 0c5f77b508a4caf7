#pragma once
// A title page that is itself a pager: a fixed row of sub-pages the user swipes among. It consumes
// horizontal drags while the row can move to a neighbour and refuses them at either end of the row,
// so that the title scroller takes the drag over there.
#include "title/PageNode.h"
#include "title/TitleNodeBase.h"
#include <memory>
#include <vector>

class TitleNodeCollectionBase : public TitleNodeBase {
public:
    // The row's flick window (its elapsed time advances once a frame).
    static constexpr float kFlickWindow = 0.25f;
    static constexpr float kRowMoveTime = 0.25f;

    ~TitleNodeCollectionBase() override;

    virtual void SetEnableTouch(bool enable) { enableTouch = enable; }
    virtual void UpdatePageMark() {}
    // Called after a row page change.
    virtual void BeginScrollToNextPage() {}
    virtual void tick(float dt) { elapsed += dt; }

    void SetPage(bool toLeft) override;
    int SetPageNo(int n) override;
    int GetPageNo() override;
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;
    void ScrollStart() override;
    void ScrollEnd() override;
    void Init() override;

    // The next approach from the title page lays the row out afresh.
    void ClearScrollPos();

    int GetCurrentIndex() const { return pageNo; }
    size_t GetPageCount() const { return pages.size(); }
    TitleNodeBase* GetSubPage(size_t i) const { return i < pages.size() ? pages[i]->node.get() : nullptr; }
    TitleNodeBase* GetCurrentSubPage() const { return GetSubPage(static_cast<size_t>(pageNo)); }
    // Every sub-page sits at its place in the row and no row animation runs.
    bool IsRowAtRest() const;

protected:
    TitleNodeCollectionBase() = default;
    void AddSubPage(TitleNodeBase* page);
    bool IsPageEnd() const;
    void UpdatePos(bool toLeft);
    void Scroll(bool toLeft);
    bool RowDisplaced() const;

    std::vector<std::unique_ptr<PageNode>> pages;
    eng::Vec2 startPoint;
    eng::Vec2 lastPoint;
    float elapsed = 0;
    bool dragRight = false;
    bool enableTouch = true;
    bool tracking = false;
    bool dragging = false;
    int firstPageNo = 0;
    eng::Size winSize{320, 480};
};

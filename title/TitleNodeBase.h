#pragma once
// A page of the title screen. The pagers pass touches through this interface (true = consumed) and
// tell the page when it is laid out for a drag and when a page-change animation starts and ends.
#include "app/TextureUpdateWrapper.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

class TitleNodeBase : public eng::Layer, public TextureUpdateWrapper {
public:
    ~TitleNodeBase() override = default;

    virtual bool IsShowPageMark() { return showPageMark; }
    virtual bool IsEnableShowAd() { return enableShowAd; }
    // The pager has laid the page out for a drag; toLeft: the finger moves right.
    virtual void SetPage(bool toLeft) { (void)toLeft; }
    // Gives the page its page-mark number; returns how many numbers it uses.
    virtual int SetPageNo(int n) {
        pageNo = n;
        return 1;
    }
    virtual int GetPageNo() { return pageNo; }
    // Forget any pressed button: the pager takes the touch.
    virtual void TouchCancel() {}
    virtual bool ToucheBegan(const eng::TouchSet& touches) {
        (void)touches;
        return false;
    }
    virtual bool ToucheMoved(const eng::TouchSet& touches) {
        (void)touches;
        return false;
    }
    virtual bool ToucheEnded(const eng::TouchSet& touches) {
        (void)touches;
        return false;
    }
    // The desktop's back key: closes what is open on this page as its own close button would. True
    // when the key was taken (a dialog that cannot close yet takes it too); false when nothing is open.
    virtual bool GoBack() { return false; }
    // Whether the page acts on a touch now (a page may ignore them while it settles in).
    virtual bool TakesTouches() const { return true; }
    virtual void ScrollStart() {}
    virtual void ScrollEnd() {}
    // Builds the page; every page's own Init runs this first.
    virtual void Init();

protected:
    TitleNodeBase() = default;

    int pageNo = 0;
    bool enableShowAd = false;
    bool showPageMark = true;
    eng::RefPtr<eng::SpriteBatchNode> systemBatch;
};

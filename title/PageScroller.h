#pragma once
// What a title page may ask of the pager it sits in: change page, lock the swipe while a dialog is
// open, show the ad strip that fits the page, and tell the other pages that the avatar changed. The
// title scroller implements it; a page never sees the scroller's class.
class AdLayer;

class PageScroller {
public:
    virtual ~PageScroller() = default;
    // The title page's start button: the page collection comes in from the right.
    virtual void ScrollRightScreen() = 0;
    // Fades both arrows in or out; nothing else changes.
    virtual void SetEnableScroll(bool enable) = 0;
    // The ad strip follows the current page.
    virtual void UpdateAdView() = 0;
    virtual void UpdateAvatarInfo() = 0;
    // The strip of our own ads; null before the pager has made it.
    virtual AdLayer* GetAdLayer() const = 0;
};

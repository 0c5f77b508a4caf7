#pragma once
// The first page of the title screen: the title picture with its start area, the time-attack button
// once the game has been cleared, and the how-to, option, tweet and post buttons.
#include "app/SpriteUnRetina.h"
#include "title/TitleNodeAvatarDelegate.h"
#include "title/TitleNodeBase.h"

class CSettings;
class RecommendLayer;
class TitleNodeAvatarSetting;
class PageScroller;

class TitleNodeTitle : public TitleNodeBase, public TitleNodeAvatarDelegate {
public:
    enum Pressed { kNone = 0, kStart, kTimeAttack, kOption, kHowto, kTweet, kPost };
    // The avatar check leads to idle; kStatePushed and kStateTweet each lead to kStateShowAds and
    // from there to idle.
    enum State { kStateIdle = 0, kStateCheckAvatar, kStatePushed, kStateTweet, kStateShowAds };

    static TitleNodeTitle* create();
    // To be set before the first tick, which already asks the parent to update its ads; without a
    // parent those calls are skipped.
    void setParentLayer(PageScroller* scroller) { parentLayer = scroller; }
    // The avatar setting dialog has closed.
    void CloseScreen(int value) override;

    bool IsEnableShowAd() override;
    void TouchCancel() override { pressed = kNone; }
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;
    // Not in its first half second, while it checks for a nickname.
    bool TakesTouches() const override { return state != kStateCheckAvatar; }
    void ScrollStart() override;
    void ScrollEnd() override;
    void Init() override;

    int GetState() const { return state; }
    bool HasTimeAttackButton() const { return timeAttackHighlight != nullptr; }
    TitleNodeAvatarSetting* GetAvatarDialog() const { return dialog.get(); }

protected:
    TitleNodeTitle() = default;

private:
    void tick(float dt);
    void tickStateCheckAvatar(float dt);
    void TouchBeganIdle(const eng::Vec2& uiPoint, const eng::Vec2& glPoint);
    void TouchEndedIdle();
    bool Hits(const eng::Node* sprite, const eng::Vec2& glPoint) const;

    PageScroller* parentLayer = nullptr; // owns this page
    CSettings* settings = nullptr;
    int pressed = kNone;
    int state = kStateCheckAvatar;
    // Runs only during the avatar check.
    float elapsed = 0;
    eng::Vec2 touchStart;
    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    eng::RefPtr<eng::Sprite> howtoButton, optionButton, tweetButton, postButton;
    // The time-attack highlight is null until the game has been cleared.
    eng::RefPtr<SpriteUnRetina> startHighlight, timeAttackHighlight;
    eng::RefPtr<eng::Sprite> overlay;
    eng::RefPtr<TitleNodeAvatarSetting> dialog;
    eng::RefPtr<RecommendLayer> recommendLayer;
    void OpenAvatarDialog();
};

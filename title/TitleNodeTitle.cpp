/*
 * Builds the title picture with its buttons and runs the page from a state set by touches and
 * advanced by tick. The page starts in the avatar check, which lasts half a second and may open
 * the avatar dialog, and then goes idle. Only when idle do its own buttons react: touch-down
 * records the button in pressed, sliding away drops it, and release carries it out. While the
 * dialog is open it receives the touches instead. Pushing a screen or tweeting passes through
 * further states that bring the ads back before the page is idle again.
 */
#include "title/TitleNodeTitle.h"

#include "ads/AdMediationManager.h"
#include "ads/views/RecommendLayer.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"

#include "app/GameAppBase.h"
#include "app/ScreenSwitch.h"
#include "engine/core/Director.h"
#include "engine/scene/Transition.h"
#include "save/CSettings.h"
#include "title/HowtoLayer.h"
#include "title/OptionLayer.h"
#include "title/PageScroller.h"
#include "title/TitleArt.h"
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarSetting.h"
#include "title/TitleRules.h"
#include <cmath>

namespace {
// The house's door on the title picture.
const eng::Rect kStartAreaUI(136, 202, 48, 76);
// Also serves as the disabled mark: TouchBeganIdle accepts the tweet and post buttons only at
// opacity 255.
constexpr uint8_t kOfflineOpacity = 76;
} // namespace

TitleNodeTitle* TitleNodeTitle::create() {
    auto* page = new TitleNodeTitle();
    page->Init();
    return eng::autoreleased(page);
}

void TitleNodeTitle::Init() {
    TitleNodeBase::Init();
    showPageMark = false;
    enableShowAd = true;
    settings = app ? app->GetSetting() : nullptr;
    // Read once, so the tweet and post buttons keep the look and the enabled state they get here
    // for as long as the page lives.
    const bool online = app && app->IsInternetConnection();

    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 20);
    AddUpdateNeedTexture(dotBatch->getTexture());
    addChild(dotBatch, 0);
    title::AddDotSprite(dotBatch, art::system_dot::title_picture, 160, 240);
    title::AddPlainSprite(systemBatch, art::system::title_strip, 160, 416);
    howtoButton = title::AddPlainSprite(systemBatch, art::system::button_howto, 256, 24);
    optionButton = title::AddPlainSprite(systemBatch, art::system::button_option, 296, 24);
    // Without a tweet button the post button takes its place at 216; with one it moves 40 points
    // left to 176.
    float postX = 216;
    if (app && app->IsTweetAvailable()) {
        tweetButton = title::AddPlainSprite(systemBatch, art::system::button_tweet_small, 216, 24);
        tweetButton->setOpacity(online ? 255 : kOfflineOpacity);
        postX = 176;
    }
    postButton = title::AddPlainSprite(systemBatch, art::system::button_post, postX, 24);
    postButton->setOpacity(online ? 255 : kOfflineOpacity);

    // Hidden until pressed, yet its box is already used by the hit tests, so it marks out the
    // start button's touch area as well.
    startHighlight = title::AddDotSprite(dotBatch, art::system_dot::start_highlight, 160, 319);
    if (startHighlight) startHighlight->setVisible(false);

    // Without a best time the highlight stays null. Hits answers false for null, so the time
    // attack cannot be pressed, and HasTimeAttackButton reports its absence.
    if (settings && settings->bestClearTime > 0) {
        const bool japanese = app && app->IsLangJapanese();
        title::AddDotSprite(
            dotBatch, japanese ? art::system_dot::time_attack_ja : art::system_dot::time_attack_en, 160, 375);
        timeAttackHighlight = title::AddDotSprite(dotBatch,
                                                  japanese ? art::system_dot::time_attack_ja_pressed
                                                           : art::system_dot::time_attack_en_pressed,
                                                  160, 375);
        if (timeAttackHighlight) timeAttackHighlight->setVisible(false);
    }

    // The corner: our recommended app, or the host's icon ads, as the mediation file chose.
    AdMediationManager* ads = app ? app->GetAdMediationManager() : nullptr;
    // With no mediation manager the value is -1, which matches neither branch and leaves the
    // corner empty.
    const int cornerType = ads ? ads->GetTitleAdType() : -1;
    if (cornerType == 0) {
        recommendLayer = RecommendLayer::create();
        addChild(recommendLayer.get(), 50);
    } else if (cornerType == 1 && app) {
        std::string spot;
        app->GetString("IMobileIconView2", spot);
        app->MakeIMobileIconAdView(false, spot.c_str(), eng::Vec2(-6, -232), 2);
    }

    state = kStateCheckAvatar;
    schedule([this](float dt) { tick(dt); }, "tick");
}

void TitleNodeTitle::tick(float dt) {
    if (recommendLayer) recommendLayer->tick(dt);
    switch (state) {
    case kStateCheckAvatar:
        tickStateCheckAvatar(dt);
        break;
    case kStatePushed:
        // The last tick before the pushed screen covers this one.
        if (app) {
            app->ShowAdView(false, 0);
            app->ShowHideIMobileIconAdView(false);
        }
        // While the pushed screen covers the page no tick arrives, so the next state runs on the
        // first tick after the return and shows the ads again.
        state = kStateShowAds;
        break;
    case kStateTweet:
        // One tick in the tweet state, then the same way back through kStateShowAds as after a
        // pushed screen.
        state = kStateShowAds;
        break;
    case kStateShowAds:
        if (app) {
            app->ShowAdView(true, 0);
            app->ShowHideIMobileIconAdView(true);
        }
        state = kStateIdle;
        break;
    default:
        break;
    }
}

void TitleNodeTitle::tickStateCheckAvatar(float dt) {
    // True on the first tick only, before any time has been added. IsEnableShowAd still answers
    // false in this state, so the parent's ad layer is switched off.
    if (elapsed == 0 && parentLayer) parentLayer->UpdateAdView();
    elapsed += dt;
    if (elapsed < 0.5f) return;
    // The dialog opens only for a player without a nickname, and only while the pending flag is
    // set. The flag is cleared first, so the question is not put again by the next title page.
    if (settings && settings->avatarInfo.nickName.empty() && settings->avatarSettingPending) {
        settings->avatarSettingPending = false;
        OpenAvatarDialog();
    }
    if (app) app->ShowHideIMobileIconAdView(true);
    // Idle even if the dialog has just opened: the touch handlers ask for the dialog before they
    // look at the state.
    state = kStateIdle;
}

void TitleNodeTitle::OpenAvatarDialog() {
    overlay = title::AddPlainSprite(systemBatch, art::system::fade_pixel, 160, 240);
    // A sprite centred on the screen and stretched to 320 by 480 dims the whole page behind the
    // dialog.
    overlay->setScaleX(320);
    overlay->setScaleY(480);
    overlay->setOpacity(127);
    // Must be set before UpdateAdView below, and it keeps the answer of IsEnableShowAd false once
    // the state turns idle. CloseScreen sets it back.
    enableShowAd = false;
    dialog = TitleNodeAvatarSetting::create(this);
    dialog->SetSendAvatarInfo();
    addChild(dialog.get(), 100);
    if (parentLayer) {
        parentLayer->SetEnableScroll(false);
        parentLayer->UpdateAdView();
    }
}

bool TitleNodeTitle::IsEnableShowAd() {
    return state == kStateCheckAvatar ? false : enableShowAd;
}

bool TitleNodeTitle::Hits(const eng::Node* sprite, const eng::Vec2& glPoint) const {
    // Accepts null, which lets callers test buttons that were not created; without an app nothing
    // is hit.
    return app && sprite && app->IsHit(sprite, glPoint);
}

bool TitleNodeTitle::ToucheBegan(const eng::TouchSet& touches) {
    // The dialog is modal: while it exists the page's buttons and the recommended app see no
    // touches.
    if (dialog) return dialog->ToucheBegan(touches);
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    if (recommendLayer) recommendLayer->ToucheBegan(touch->getLocationInView());
    switch (state) {
    case kStateIdle:
        TouchBeganIdle(touch->getLocationInView(), touch->getLocation());
        // False even when a button was hit, so the pager tracks the finger too and a press can
        // become a drag.
        return false;
    case kStatePushed:
    case kStateShowAds:
        // Consumed, so no drag starts while a screen is being pushed or the ads are coming back.
        return true;
    default:
        return false;
    }
}

void TitleNodeTitle::TouchBeganIdle(const eng::Vec2& ui, const eng::Vec2& gl) {
    touchStart = ui;
    if (kStartAreaUI.containsPoint(ui)) {
        pressed = kStart;
    } else if (Hits(startHighlight, gl)) {
        startHighlight->setVisible(true);
        pressed = kStart;
    } else if (Hits(timeAttackHighlight, gl)) {
        timeAttackHighlight->setVisible(true);
        pressed = kTimeAttack;
    } else if (Hits(howtoButton, gl)) {
        pressed = kHowto;
    } else if (Hits(optionButton, gl)) {
        // The tweet and post buttons below are pressed only at full opacity, which is how Init
        // marks them as available online.
        pressed = kOption;
    } else if (Hits(tweetButton, gl) && tweetButton->getOpacity() == 255) {
        pressed = kTweet;
    } else if (Hits(postButton, gl) && postButton->getOpacity() == 255) {
        pressed = kPost;
    }
}

bool TitleNodeTitle::ToucheMoved(const eng::TouchSet& touches) {
    if (dialog) return dialog->ToucheMoved(touches);
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    const eng::Vec2 ui = touch->getLocationInView();
    const eng::Vec2 gl = touch->getLocation();
    // Sliding off the start or the time-attack button drops the press for good; sliding back on
    // does not restore it.
    if (pressed == kStart && !Hits(startHighlight, gl)) {
        if (startHighlight) startHighlight->setVisible(false);
        pressed = kNone;
    }
    if (pressed == kTimeAttack && !Hits(timeAttackHighlight, gl)) {
        timeAttackHighlight->setVisible(false);
        pressed = kNone;
    }
    // From 8 points sideways on, for example from x 100 to 108, any press is dropped and the false
    // result hands the move to the pager. Vertical travel is not counted.
    if (std::fabs(ui.x - touchStart.x) >= title::kPressSlop) {
        if (startHighlight) startHighlight->setVisible(false);
        if (timeAttackHighlight) timeAttackHighlight->setVisible(false);
        pressed = kNone;
        return false;
    }
    return true;
}

bool TitleNodeTitle::GoBack() {
    // False without a dialog tells the caller that the page had nothing to close.
    return dialog && dialog->GoBack();
}

bool TitleNodeTitle::ToucheEnded(const eng::TouchSet& touches) {
    if (dialog) return dialog->ToucheEnded(touches);
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    if (recommendLayer) recommendLayer->ToucheEnded(touch->getLocationInView());
    switch (state) {
    case kStatePushed:
    case kStateShowAds:
        return true;
    case kStateIdle:
        TouchEndedIdle();
        return false;
    default:
        return false;
    }
}

// Carries out the press that survived until release. On a page change the pager calls TouchCancel
// before ToucheEnded, so pressed is then kNone and nothing is triggered.
void TitleNodeTitle::TouchEndedIdle() {
    eng::Director& director = eng::Director::instance();
    switch (pressed) {
    case kStart:
        if (app) app->PlayEffectAsync(sound::button, false);
        if (startHighlight) startHighlight->setVisible(false);
        // Start does not open a game: it moves on to the next page, where the room is chosen.
        if (parentLayer) parentLayer->ScrollRightScreen();
        break;
    case kTimeAttack:
        if (app) {
            app->PlayEffectAsync(sound::button, false);
            // The icon ads belong to the app and not to this scene, so they are removed before the
            // scene is replaced.
            app->DestroyIMobileIconAdView();
        }
        if (timeAttackHighlight) timeAttackHighlight->setVisible(false);
        if (app) app->ShowAdView(false, 0);
        if (ScreenSwitch* screens = app ? app->GetScreenSwitch() : nullptr)
            director.replaceScene(eng::TransitionFade::create(0.5f, screens->GameScene(0, true)));
        break;
    case kOption:
        // The next tick sees this state and hides the ads before the pushed screen covers the
        // page.
        state = kStatePushed;
        if (app) app->PlayEffectAsync(sound::button, false);
        director.pushScene(OptionLayer::scene());
        break;
    case kHowto:
        state = kStatePushed;
        if (app) app->PlayEffectAsync(sound::button, false);
        director.pushScene(HowtoLayer::scene());
        break;
    case kTweet:
        state = kStateTweet;
        if (app) {
            app->PlayEffectAsync(sound::button, false);
            app->ShowSendTweetView(true);
        }
        break;
    case kPost:
        if (app) {
            app->PlayEffectAsync(sound::button, false);
            app->ShowPostFacebookView(true);
        }
        break;
    default:
        break;
    }
    pressed = kNone;
}

void TitleNodeTitle::ScrollStart() {
    // The icon ads are not children of this node and would not move along with the page, so they
    // are hidden during the slide.
    if (app) app->ShowHideIMobileIconAdView(false);
}

void TitleNodeTitle::ScrollEnd() {
    // The pager brings the current page to rest at x 0, so the icons return only when this page is
    // the one in view.
    if (getPositionX() == 0 && app) app->ShowHideIMobileIconAdView(true);
}

// Undoes OpenAvatarDialog in full: the overlay, the ad flag, the dialog and the arrows. The value
// passed in is not used.
void TitleNodeTitle::CloseScreen(int) {
    if (overlay) {
        overlay->removeFromParent();
        overlay = nullptr;
    }
    // Before UpdateAdView below, which asks this page whether ads may show.
    enableShowAd = true;
    if (dialog) {
        // The dialog is still returning from its touch handler: keep it alive to the end of the frame.
        TitleNodeAvatarBase::RemoveScreen(dialog.get());
        dialog = nullptr;
    }
    if (parentLayer) {
        parentLayer->SetEnableScroll(true);
        parentLayer->UpdateAdView();
        // The nickname may have just been set, so the parent passes the news on to the page
        // collection.
        parentLayer->UpdateAvatarInfo();
    }
}

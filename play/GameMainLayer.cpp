/*
 * Runs a play session as a state machine: tick looks at the state once per frame, and each handler
 * builds a phase or moves to the next. A room fades in, plays until it reports that it is done,
 * may be followed by the tweet screen, fades out, and the index goes up by one. The waiting phases
 * end through callbacks instead: the last steps of fade sequences, or SendTweetEnd. Touches are
 * routed by the same state, and in play the title button, the hints and the motion pad come before
 * the room. Nodes that must be hidden or removed later are held in reference-counted members and
 * lists.
 */
#include "play/GameMainLayer.h"

#include "ads/CAppInfoDownloadManager.h"
#include "ads/views/GameFeatIcon.h"
#include "app/GameAppBase.h"
#include "app/ScreenSwitch.h"
#include "app/TextFormat.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/scene/Transition.h"
#include "online/SocketManager.h"
#include "play/RoomIndex.h"
#include "rooms/RoomFactory.h"
#include "save/CSettings.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using room_index::kEndingRoom;
using room_index::kLastPuzzleRoom;

namespace {
// In UI points, x 280 to 320 and y 0 to 46. Both the play and the tweet screen handlers test it
// against getLocationInView, not against the GL location.
const eng::Rect kTitleButtonUI(280, 0, 40, 46);
const eng::Rect kTweetTolerance(0, -32, 0, 32);

struct TweetButtonArt {
    eng::Rect normal, pressed;
    float x;
    const char* captionKey;
};
// The order is fixed: the touch code uses index 0 for tweet, 1 for next and 2 for review, and
// tickStateInitTweetScreen fills its button members in the same order.
const TweetButtonArt kTweetButtons[3] = {
    {art::system::button_tweet, art::system::button_tweet_pressed, 80, "ButtonTitleTweet"},
    {art::system::button_next, art::system::button_next_pressed, 160, "ButtonTitleNext"},
    {art::system::button_review, art::system::button_review_pressed, 240, "ButtonTitleReview"},
};

// Layout numbers here are UI points with y counted down from the top; nodes take GL positions, so
// each position passes through this.
eng::Vec2 GL(float x, float y) {
    return eng::Director::instance().convertToGL({x, y});
}

// Takes hundredths of a second. 7543 gives 7543 / 6000 = 1 minute, 1543 / 100 = 15 seconds and 43
// hundredths: "01:15'43". The minutes wrap to 00 at 600000, which is 100 minutes.
std::string FormatClock(int t) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d'%02d", (t % 600000) / 6000, (t % 6000) / 100, t % 100);
    return text;
}

// Set at the end of Init and cleared by the destructor of the layer it points to; it does not own
// the layer.
GameMainLayer* gRunning = nullptr;
} // namespace

// Resetting the owning pointer is what takes the ad off the screen: the scene holds its own
// references to both sprites, so dropping ours alone would leave them showing.
MyIconAdInfo::~MyIconAdInfo() {
    if (icon) icon->removeFromParentAndCleanup(true);
    if (badge) badge->removeFromParentAndCleanup(true);
}

GameMainLayer* GameMainLayer::Running() {
    return gRunning;
}

// The scene's child list keeps the layer alive; the caller gets the scene and no separate claim on
// the layer.
eng::Scene* GameMainLayer::scene(int roomIndex, int mode) {
    eng::Scene* s = eng::Scene::create();
    s->addChild(create(roomIndex, mode));
    return s;
}

// Building is split in two: the constructor sets plain values, then Init makes the nodes. The
// result is autoreleased, so a caller adds it to a parent or retains it, and does not delete it.
GameMainLayer* GameMainLayer::create(int roomIndex, int mode) {
    auto* layer = new GameMainLayer(roomIndex, mode);
    layer->Init();
    return eng::autoreleased(layer);
}

// An index outside the rooms and the ending plays room 1 as room 1, so its clear time lands in
// room 1's slot and never beside the list.
GameMainLayer::GameMainLayer(int roomIndex_, int mode_)
    : app(GameAppBase::shared()), roomIndex(roomIndex_ >= 0 && roomIndex_ <= kEndingRoom ? roomIndex_ : 0),
      mode(mode_) {}

GameMainLayer::~GameMainLayer() {
    // During a scene change a newer layer may have finished Init before this one is destroyed; the
    // test keeps the newer pointer.
    if (gRunning == this) gRunning = nullptr;
    myIconAd.reset();
    // The room was created with a pointer to this layer, so its reference is dropped while the
    // layer's members still exist.
    roomProc = nullptr;
}

// The rect is cut from the texture of the batch it joins, so the batch must exist first. Each
// sprite is also kept in hudSprites, which is how HideHud finds it.
SpriteUnRetina* GameMainLayer::AddHudSprite(eng::SpriteBatchNode* into, const eng::Rect& rect, float scaleX,
                                            float scaleY, const eng::Vec2& ui) {
    SpriteUnRetina* s = SpriteUnRetina::createWithTexture(into->getTexture(), rect);
    s->setScaleX(scaleX);
    s->setScaleY(scaleY);
    s->setPosition(GL(ui.x, ui.y));
    into->addChild(s, 20);
    hudSprites.emplace_back(s);
    return s;
}

eng::LabelBMFont* GameMainLayer::MakeDotLabel(const std::string& text, const eng::Vec2& ui) {
    eng::LabelBMFont* label = eng::LabelBMFont::create(
        text, "dot_font.fnt", eng::LabelBMFont::kAutomaticWidth, eng::TextAlignment::Center);
    label->setPosition(GL(ui.x, ui.y));
    label->setScale(eng::Director::instance().getContentScaleFactor() * 2);
    addChild(label, 1000);
    if (label->getTexture()) AddUpdateNeedTexture(label->getTexture());
    return label;
}

// Starts fully transparent; the caller has to run a fade, or the caption stays unseen.
eng::LabelTTF* GameMainLayer::MakeCaption(const std::string& text, float size, const eng::Size& box,
                                          const eng::Vec2& ui) {
    eng::LabelTTF* label = eng::LabelTTF::create(text, "Arial", size, box, eng::TextAlignment::Center,
                                                 eng::TextVAlignment::Center);
    label->setColor({255, 255, 255});
    label->setOpacity(0);
    label->setPosition(GL(ui.x, ui.y));
    addChild(label, 1000);
    return label;
}

// Order matters: the batches come before the HUD sprites cut from their textures, and the labels
// and hints before HideHud, which touches them. No room is made here; the first tick does that.
void GameMainLayer::Init() {
    initWithColor({0, 0, 0, 255});
    // Every finger reaches the layer; rooms follow one touch or several as they need.
    setTouchEnabled(true);
    setMultiTouchEnabled(true);
    setAccelerometerEnabled(true);
    settings = app->GetSetting();

    batchA = eng::SpriteBatchNode::create("game_dot.png", 30);
    batchB = eng::SpriteBatchNode::create("game_dot.png", 10);
    batchSystemDot = eng::SpriteBatchNode::create("system_dot.png", 10);
    batchSystem = eng::SpriteBatchNode::create("system.png", 30);
    AddUpdateNeedTexture(batchA->getTexture());
    AddUpdateNeedTexture(batchB->getTexture());
    AddUpdateNeedTexture(batchSystemDot->getTexture());
    addChild(batchA, 0);
    addChild(batchB, 1000);
    addChild(batchSystemDot, 1000);
    addChild(batchSystem, 1000);

    const bool timeAttack = mode == kModeTimeAttack;
    AddHudSprite(batchB, art::game_dot::frame_pixel, 320, 48, {160, 24});
    AddHudSprite(batchB, art::game_dot::frame_pixel, 16, 480, {8, 240});
    AddHudSprite(batchB, art::game_dot::frame_pixel, 16, 480, {312, 240});
    AddHudSprite(batchB, art::game_dot::hud_room_icon, 2, 2, {23, 25});
    if (timeAttack) AddHudSprite(batchB, art::game_dot::hud_time_icon, 2, 2, {87, 25});
    // Also held in hudSprites, so HideHud makes it invisible, and with that the play state stops
    // accepting it from touches and from GoBack.
    titleButton = AddHudSprite(batchB, art::game_dot::hud_title_button, 2, 2, {297, 24});
    AddHudSprite(batchB, art::game_dot::frame_pixel, 320, 66, {160, 449});
    AddHudSprite(batchB, art::game_dot::hud_bottom_line, 2, 2, {160, 459});
    if (timeAttack) AddHudSprite(batchSystemDot, art::system_dot::time_attack_caption, 2, 2, {160, 432});

    char text[16];
    std::snprintf(text, sizeof text, "%02d", roomIndex + 1);
    roomLabel = MakeDotLabel(text, {49, 22});
    // Made in the time attack alone; elsewhere the pointer stays null, which is why its users test
    // it.
    if (timeAttack) timerLabel = MakeDotLabel("00:00'00", {160, 22});
    // Hints help a player who is stuck; the time attack is a race, without them.
    if (!timeAttack) {
        hints = HintView::create(app);
        addChild(hints, 1050);
    }

    // The ending room fills the screen; a run that starts there (tests) hides the frame at once.
    if (roomIndex >= kEndingRoom) HideHud();

    state = kStateInitWaitRoomProcFadeIn;
    schedule([this](float dt) { tick(dt); }, "tick");
    gRunning = this;
}

// One handler runs per frame, chosen by the state on entry; a state set inside it takes effect on
// the next tick. The fade-out, the wait for a tweet result and the way to the title have no case,
// so nothing advances there until a callback comes or the scene is replaced.
void GameMainLayer::tick(float dt) {
    LayerBase::tick(dt);
    tickAdRefresh(dt);
    switch (state) {
    case kStatePlay:
        tickStatePlay(dt);
        break;
    case kStateInitWaitRoomProcFadeIn:
        tickStateInitWaitRoomProcFadeIn();
        break;
    case kStateWaitRoomProcFadeIn: // the room runs, without touches or the clock
        UpdateMotionPad();
        if (roomProc) roomProc->tick(dt);
        break;
    case kStateInitTweetScreen:
        tickStateInitTweetScreen();
        break;
    case kStateTweetScreen:
        tickStateTweetScreen(dt);
        break;
    case kStateInitWaitRoomProcFadeOut:
        tickSteteInitWaitRoomProcFadeOut();
        break;
    case kStateInitNextStage:
        tickStateInitNextStage();
        break;
    case kStateInitSendTweet:
        tickStateInitSendTweet(dt);
        break;
    default:
        break;
    }
}

void GameMainLayer::tickAdRefresh(float dt) {
    // Zero or a negative interval turns the rotation off. Otherwise it runs in every state, since
    // tick calls it before the switch.
    if (settings->timeAdRefreshTime <= 0) return;
    adRefreshElapsed += dt;
    if (adRefreshElapsed > settings->timeAdRefreshTime) {
        adRefreshElapsed = 0;
        app->RotateAd();
    }
}

void GameMainLayer::tickStateInitWaitRoomProcFadeIn() {
    // Restarts for each room, while totalClock runs on across the rooms of one session.
    roomClock = 0;
    roomProc = eng::adopt(CreateRoomProc(roomIndex, this));
    if (timerLabel) timerLabel->setVisible(roomIndex < kEndingRoom);
    char text[16];
    std::snprintf(text, sizeof text, "%02d", roomIndex + 1);
    roomLabel->setString(text);
    // Fingers lifted on the tweet screen or during a fade do not reach RoomTouches, so their ids
    // may still be here. Left in place, a later touch with the same id would be withheld from the
    // new room.
    hintTouches.clear();
    padTouches.clear();
    // Must follow the creation of the room, whose ReadsMotion decides whether the pad is wanted.
    UpdateMotionPad();
    if (hints) {
        // The index is tested first, so the ending does not look up a clear time. Above zero means
        // the room was cleared before.
        const bool cleared = roomIndex <= kLastPuzzleRoom && settings->firstClearTimeRoom[roomIndex] > 0;
        hints->EnterRoom(roomIndex, cleared);
    }

    SpriteUnRetina* overlay =
        SpriteUnRetina::createWithTexture(batchB->getTexture(), art::game_dot::frame_pixel);
    // The ending gets a taller overlay because its HUD is hidden; a puzzle room's is shorter, so
    // the frame stays in view during the fade.
    if (roomIndex > kLastPuzzleRoom) {
        overlay->setScaleX(320);
        overlay->setScaleY(480);
        overlay->setPosition(GL(160, 240));
    } else {
        overlay->setScaleX(320);
        overlay->setScaleY(372);
        overlay->setPosition(GL(160, 232));
    }
    overlay->setOpacity(255);
    batchB->addChild(overlay);
    // Play starts from the callback, once the overlay is fully transparent; then the overlay
    // removes itself. Without the callback the layer would stay in the fade-in state.
    overlay->runAction(eng::Sequence::create({eng::FadeTo::create(0.5f, 0),
                                              eng::CallFunc::create([this] { RoomProcFadeInEnd(); }),
                                              eng::RemoveSelf::create()}));
    state = kStateWaitRoomProcFadeIn;
}

void GameMainLayer::RoomProcFadeInEnd() {
    // A room cleared before shows its bulb as the room begins.
    if (hints && roomProc) hints->Tick(0, roomProc->GetState() == RoomProcBase::StatePlay);
    // The time attack neither shows nor hides the banner here.
    if (mode == kModeNormal) {
        // The motion pad lies where a phone's banner would: no banner over it.
        if (roomIndex <= kLastPuzzleRoom && !(motionPad && motionPad->IsShown()))
            app->ShowAdView(true, 0);
        else
            app->HideAdViewAnimate();
    }
    // From here touches reach the room and the clocks may count.
    state = kStatePlay;
}

// Shown while a room that moves with the phone runs and the pad is the player's way to move it (the
// page may learn of its sensor while the room runs).
void GameMainLayer::UpdateMotionPad() {
    const bool wanted = roomProc && roomProc->ReadsMotion() && app->IsMotionPadChosen();
    // A pad that was not made yet counts as hidden, so it is not created just to be hidden, and
    // Show is called on changes alone.
    if (wanted == (motionPad && motionPad->IsShown())) return;
    // Made the first time it is wanted: a run that never shows it has the same scene as before.
    if (!motionPad) {
        motionPad = MotionPadView::create(app);
        addChild(motionPad, 1040);
    }
    motionPad->Show(wanted);
}

// The room ticks first, so the hints, the clocks and the test for the end all see its state of
// this frame. The frame in which a room finishes can therefore still add its dt to the clocks.
void GameMainLayer::tickStatePlay(float dt) {
    if (!roomProc) return;
    UpdateMotionPad();
    roomProc->tick(dt);
    if (hints) hints->Tick(dt, roomProc->GetState() == RoomProcBase::StatePlay);
    // The room decides when time counts. Both clocks stop at kClockCap instead of growing without
    // end.
    if (roomProc->IsEnableTimeAtackCount()) {
        totalClock = std::min(totalClock + dt, kClockCap);
        roomClock = std::min(roomClock + dt, kClockCap);
        UpdateTimeAtack();
    }
    // Past this point the room is over, and each path below leaves the play state.
    if (!roomProc->IsStateWaitDelete()) return;

    if (roomIndex <= kLastPuzzleRoom) {
        int& firstClear = settings->firstClearTimeRoom[roomIndex];
        // Zero or less means not cleared yet, so a replay keeps the first time. It is stored in
        // hundredths: 12.5 seconds becomes 1250.
        if (firstClear <= 0) {
            firstClear = static_cast<int>(roomClock * 100);
            settings->Save();
        }
        // The time attack goes straight to the next room; a normal game stops at the tweet screen
        // if there is a connection.
        if (mode == kModeTimeAttack)
            state = kStateInitWaitRoomProcFadeOut;
        else
            state = app->IsInternetConnection() ? kStateInitTweetScreen : kStateInitWaitRoomProcFadeOut;
        return;
    }
    // The ending offers a tweet in the time attack alone, and with a connection; every other run
    // goes to the title.
    if (mode == kModeTimeAttack && app->IsInternetConnection()) {
        state = kStateInitTweetScreen;
        return;
    }
    HideMyAdView();
    app->ShowPopupAdView(-1);
    GoToTitle();
}

void GameMainLayer::GoToTitle() {
    if (ScreenSwitch* screens = app ? app->GetScreenSwitch() : nullptr)
        eng::Director::instance().replaceScene(eng::TransitionFade::create(0.5f, screens->TitleScene()));
    // Neither tick nor the touch handlers act on this state, so the game stands still while the
    // title fades in and a second press cannot start another transition.
    state = kStateGoToTitle;
}

void GameMainLayer::UpdateTimeAtack() {
    // The ending leaves the text at the total reached when the last puzzle room finished.
    if (roomIndex > kLastPuzzleRoom || !timerLabel) return;
    // Shows the run's total, not the room's time: 75.5 seconds becomes 7550 and reads "01:15'50".
    int t = static_cast<int>(std::min(totalClock, kClockCap) * 100);
    timerLabel->setString(FormatClock(t));
}

// Lays the screen over the finished room, which is kept until the fade-out covers it. The dimming
// starts at once; panel, message, plate, buttons and captions wait half a second and appear
// together. Every node made directly here also goes into tweetScreenNodes, from which
// RoomProcFadeOutEnd removes it.
void GameMainLayer::tickStateInitTweetScreen() {
    if (app->IsEnableIMobileIconAdView()) {
        std::string spot;
        app->GetString("IMobileIconView1", spot);
        app->MakeIMobileIconAdView(true, spot.c_str(), eng::Vec2(0, 88), 4);
    }
    // A tweet sent after an earlier room clears this flag; each new screen allows one again.
    tweetAvailable = true;
    // tickStatePlay no longer runs, so nothing else would hide the pad here.
    if (motionPad) motionPad->Show(false);
    const bool ending = roomIndex > kLastPuzzleRoom;

    SpriteUnRetina* dim = SpriteUnRetina::createWithTexture(batchB->getTexture(), art::game_dot::frame_pixel);
    dim->setScaleX(320);
    dim->setScaleY(ending ? 480 : 368);
    dim->setPosition(ending ? GL(160, 240) : GL(160, 232));
    dim->setOpacity(0);
    batchB->addChild(dim);
    dim->runAction(eng::FadeTo::create(0.25f, 178));
    tweetScreenNodes.emplace_back(dim);

    eng::Sprite* panel = eng::Sprite::createWithTexture(batchSystem->getTexture(), art::system::tweet_panel);
    // The panel ends above the buttons' row (y 220 and down), so no button covers the message.
    panel->setPosition(GL(160, 168));
    panel->setOpacity(0);
    batchSystem->addChild(panel);
    // Timing: 0.5 seconds of waiting, the sound, 0.1 of fading, then InitTweetScreenEnd, so our
    // own icon ads come about 0.6 seconds after the screen starts.
    panel->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f),
         eng::CallFunc::create([this] { app->PlayEffectAsync(sound::object_moved, false); }),
         eng::FadeTo::create(0.1f, 255), eng::CallFunc::create([this] { InitTweetScreenEnd(); })}));
    tweetScreenNodes.emplace_back(panel);

    std::string text;
    GetTweetText(text);
    tweetTextLabel = MakeCaption(text, 16, {288, 60}, {160, 160});
    tweetTextLabel->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeTo::create(0.1f, 255)}));
    tweetScreenNodes.emplace_back(tweetTextLabel.get());

    // A plate behind the buttons and their captions: nothing of the room shows between them.
    SpriteUnRetina* plate =
        SpriteUnRetina::createWithTexture(batchB->getTexture(), art::game_dot::frame_pixel);
    plate->setScaleX(248);
    plate->setScaleY(76);
    plate->setPosition(GL(160, 262));
    plate->setOpacity(0);
    batchB->addChild(plate);
    plate->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeTo::create(0.1f, 230)}));
    tweetScreenNodes.emplace_back(plate);

    // Same order as kTweetButtons, so one index picks the picture, the caption and the member that
    // keeps the button.
    eng::RefPtr<eng::Sprite>* buttons[3] = {&tweetButton, &nextButton, &reviewButton};
    for (int i = 0; i < 3; ++i) {
        const TweetButtonArt& art = kTweetButtons[i];
        eng::Sprite* b = eng::Sprite::createWithTexture(batchSystem->getTexture(), art.normal);
        b->setPosition(GL(art.x, 248));
        b->setOpacity(0);
        batchSystem->addChild(b);
        b->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeTo::create(0.1f, 255)}));
        *buttons[i] = b;
        tweetScreenNodes.emplace_back(b);

        std::string caption;
        app->GetString(art.captionKey, caption);
        eng::LabelTTF* label = MakeCaption(caption, 14, {80, 18}, {art.x, 288});
        label->runAction(
            eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeTo::create(0.1f, 255)}));
        tweetScreenNodes.emplace_back(label);
    }
    state = kStateTweetScreen;
}

// Adds the ads once the panel is fully visible.
void GameMainLayer::InitTweetScreenEnd() {
    if (app->IsEnableGameFeat()) {
        gameFeatIcon = GameFeatIcon::create();
        // Starts at x 360, right of the 320-point layout, and slides in to 264.
        gameFeatIcon->setPosition(GL(360, 88));
        addChild(gameFeatIcon, 1100);
        gameFeatIcon->runAction(eng::MoveTo::create(0.25f, GL(264, 88)));
    }
    // Our own icon ad takes the place of the other icon view, so the two do not share the screen.
    if (!app->IsEnableIMobileIconAdView()) InitMyIconAd();
    if (roomIndex > kLastPuzzleRoom) app->ShowAdView(true, 0.25f);
}

// Picks one of the apps the download manager lists as ready, at random. With no connection, no
// manager or no ready app, it returns and no ad is set.
void GameMainLayer::InitMyIconAd() {
    if (!app->IsInternetConnection()) return;
    // Takes an earlier ad's sprites off the screen before a new choice is made.
    myIconAd.reset();
    CAppInfoDownloadManager* downloads = app->GetAppInfoDownloadManager();
    if (!downloads) return;
    std::vector<int> ready;
    downloads->GetEnableAppInfoIndex(ready);
    if (ready.empty()) return;
    int index = ready[static_cast<size_t>(eng::RandomBelow(static_cast<int>(ready.size())))];
    auto ad = std::make_unique<MyIconAdInfo>();
    downloads->GetAppURL(index, ad->url);
    std::string appNoText;
    downloads->GetAppInfo(index, appNoText, ad->appId);
    // Text that is not a number gives 0 from atoi and so 1000; "12" gives 1012. The sum is what a
    // click report sends.
    ad->appNo = std::atoi(appNoText.c_str()) + 1000;
    std::string iconFile;
    downloads->GetAppIconFileName(index, iconFile);
    // An ad whose picture is missing or has no texture is still kept, but with a null icon, which
    // the touch code tests, so it cannot be tapped.
    if (eng::Sprite* icon = iconFile.empty() ? nullptr : eng::Sprite::create(iconFile)) {
        if (icon->getTexture()) {
            icon->setPosition(GL(160, 362));
            addChild(icon, 1000);
            ad->icon = icon;
            eng::Sprite* badge = eng::Sprite::create("pr_badge.png");
            badge->setPosition(GL(146, 346));
            addChild(badge, 1000);
            ad->badge = badge;
        }
    }
    myIconAd = std::move(ad);
}

void GameMainLayer::HideMyAdView() {
    app->DestroyIMobileIconAdView();
    myIconAd.reset();
}

// Counts down the delay a tap on the icon ad sets; zero means no tap is waiting. It runs in the
// tweet screen state alone, so leaving before the delay is over means the store is not opened.
void GameMainLayer::tickStateTweetScreen(float dt) {
    if (!myIconAd || myIconAd->openDelay <= 0) return;
    myIconAd->openDelay -= dt;
    if (myIconAd->openDelay > 0) return;
    myIconAd->openDelay = 0;
    app->OpenAppStore(myIconAd->appId.c_str(), myIconAd->url.c_str());
}

void GameMainLayer::GetTweetText(std::string& out) {
    std::string format;
    // Rooms count from 0 in code and from 1 in the text: index 4 is written as 5.
    if (roomIndex <= kLastPuzzleRoom) {
        app->GetString("StageClearTweetText", format);
        out = FormatTextWithInts(format, {roomIndex + 1});
    } else {
        // The ending quotes the best time from the settings, not this run's clock. It is split as
        // in FormatClock: 7543 gives 1, 15 and 43.
        int t = settings->bestClearTime;
        app->GetString("StageClearTweetTextTimeAtack", format);
        out = FormatTextWithInts(format, {(t % 600000) / 6000, (t % 6000) / 100, t % 100});
    }
}

// The layer passes itself as the receiver of the outcome, which arrives in SendTweetEnd.
void GameMainLayer::SendTweetText() {
    std::string text, url;
    GetTweetText(text);
    app->GetMyAppURL(url);
    app->SendTweetText((text + " " + url).c_str(), this);
}

// Result 1 means sent: the message changes, and the button keeps its pressed picture and takes no
// more touches. Result 2 sends again after a second. Result 0 restores the button for another try.
// Any other value just returns to the tweet screen.
void GameMainLayer::SendTweetEnd(int result) {
    state = kStateTweetScreen;
    if (result == 1) {
        tweetAvailable = false;
        std::string text;
        app->GetString("StageClearTweetEnd", text);
        if (tweetTextLabel) tweetTextLabel->setString(text);
        if (tweetButton) tweetButton->setTextureRect(kTweetButtons[0].pressed);
    } else if (result == 2) {
        tweetRetryDelay = 1.0f;
        state = kStateInitSendTweet;
    } else if (result == 0) {
        if (tweetButton) tweetButton->setTextureRect(kTweetButtons[0].normal);
    }
}

// Touches are ignored while the delay runs. The frame that uses up the delay still returns, so the
// tweet goes out on the following tick.
void GameMainLayer::tickStateInitSendTweet(float dt) {
    if (tweetRetryDelay > 0) {
        tweetRetryDelay -= dt;
        return;
    }
    SendTweetText();
    state = kStateTweetScreen;
}

// Covers the room with a fade before anything of it is removed; the ads go at once.
void GameMainLayer::tickSteteInitWaitRoomProcFadeOut() {
    HideMyAdView();
    if (motionPad) motionPad->Show(false);
    eng::Sprite* fade = eng::Sprite::create("system.png", art::system::fade_pixel);
    // Leaving the last puzzle room, the fade covers the whole screen as the ending room will.
    if (roomIndex >= kLastPuzzleRoom) {
        fade->setScaleX(320);
        fade->setScaleY(480);
        fade->setPosition(GL(160, 240));
    } else {
        fade->setScaleX(320);
        fade->setScaleY(368);
        fade->setPosition(GL(160, 232));
    }
    fade->setOpacity(0);
    // Above every other child the layer adds: the batches and labels at 1000, the pad at 1040, the
    // hints at 1050 and the ad icon at 1100.
    addChild(fade, 1500);
    fade->runAction(eng::Sequence::create({eng::FadeTo::create(0.5f, 255),
                                           eng::CallFunc::create([this] { RoomProcFadeOutEnd(); }),
                                           eng::RemoveSelf::create()}));
    state = kStateWaitRoomProcFadeOut;
}

// Runs when the cover is opaque, so the room and the tweet screen vanish unseen. The index goes up
// here, before the next room is created from it.
void GameMainLayer::RoomProcFadeOutEnd() {
    state = kStateInitNextStage;
    roomIndex += 1;
    roomProc = nullptr;
    // The list is empty if the tweet screen was skipped. The button and label members below refer
    // to the same nodes, so they are cleared too, and IsButtonHit then answers false.
    for (auto& node : tweetScreenNodes) node->removeFromParentAndCleanup(true);
    tweetScreenNodes.clear();
    tweetTextLabel = nullptr;
    tweetButton = nextButton = reviewButton = nullptr;
    // Not in tweetScreenNodes, so it needs its own removal.
    if (gameFeatIcon) {
        gameFeatIcon->removeFromParentAndCleanup(true);
        gameFeatIcon = nullptr;
    }
    if (roomIndex >= kEndingRoom) HideHud();
}

// The title button is hidden with the rest, which ends its use in play. The tweet screen tests the
// corner rectangle alone, so the way home still works on the ending's tweet screen.
void GameMainLayer::HideHud() {
    if (hints) hints->Hide();
    roomLabel->setVisible(false);
    if (timerLabel) timerLabel->setVisible(false);
    for (auto& s : hudSprites) s->setVisible(false);
}

void GameMainLayer::tickStateInitNextStage() {
    state = kStateInitWaitRoomProcFadeIn;
}

void GameMainLayer::EnterForeground() {
    // There is no room before the first tick or between two rooms.
    if (roomProc) roomProc->EnterForeground();
}

void GameMainLayer::onAccelerate(const eng::Acceleration& sample) {
    if (roomProc) roomProc->didAccelerate(sample);
}

bool GameMainLayer::IsButtonHit(eng::Sprite* button, const eng::Vec2& glPoint) {
    return button && app->IsHit(button, glPoint, kTweetTolerance);
}

void GameMainLayer::onTouchesBegan(const eng::TouchSet& touches) {
    if (state == kStatePlay)
        TouchesBeganStatePlay(touches);
    else if (state == kStateTweetScreen)
        TouchesBeganStateTweetScreen(touches);
}

void GameMainLayer::onTouchesMoved(const eng::TouchSet& touches) {
    if (state != kStatePlay || !roomProc) return;
    // An id gets into padTouches only after the pad took that touch, so the pad exists here
    // without a test.
    for (eng::Touch* touch : touches)
        if (padTouches.count(touch->getId()))
            motionPad->TouchMoved(touch->getId(), touch->getLocationInView());
    const eng::TouchSet forRoom = RoomTouches(touches, false);
    if (!forRoom.empty()) roomProc->TouchesMoved(forRoom);
}

// Sorts touches by who took them at the start. With id 1 on the pad, 2 on the room and 3 on the
// hints, the result holds just 2. When ending is true, 1 and 3 are also forgotten and the pad is
// told of its release, so that a later finger with either id can belong to the room.
eng::TouchSet GameMainLayer::RoomTouches(const eng::TouchSet& touches, bool ending) {
    eng::TouchSet out;
    for (eng::Touch* touch : touches) {
        const int id = touch->getId();
        if (padTouches.count(id)) {
            if (ending) {
                motionPad->TouchEnded(id);
                padTouches.erase(id);
            }
        } else if (!hintTouches.count(id)) {
            out.push_back(touch);
        } else if (ending) {
            hintTouches.erase(id);
        }
    }
    return out;
}

void GameMainLayer::onTouchesEnded(const eng::TouchSet& touches) {
    if (state == kStatePlay)
        TouchesEndedStatePlay(touches);
    else if (state == kStateTweetScreen)
        TouchesEndedStateTweetScreen(touches);
}

// Offers the touches in a fixed order: title button, hints, pad, room. The first two look at the
// first touch alone, and if either takes it, the whole set goes no further.
void GameMainLayer::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    eng::Vec2 ui = touches.front()->getLocationInView();
    bool titleAllowed = !roomProc || roomProc->IsEnablePushTitleButton();
    if (titleButton->isVisible() && titleAllowed && kTitleButtonUI.containsPoint(ui)) {
        pressed = kPressedTitle;
        return;
    }
    if (hints && hints->TouchBegan(ui)) {
        // The whole set is remembered, so later moves and releases of these fingers are kept from
        // the room as well.
        for (eng::Touch* touch : touches) hintTouches.insert(touch->getId());
        return;
    }
    // The pad decides finger by finger, so one hand can steer while another touches the room. This
    // must come before RoomTouches, which filters by the ids added here.
    for (eng::Touch* touch : touches)
        if (motionPad && motionPad->TouchBegan(touch->getId(), touch->getLocationInView()))
            padTouches.insert(touch->getId());
    const eng::TouchSet forRoom = RoomTouches(touches, false);
    if (roomProc && !forRoom.empty()) roomProc->TouchesBegan(forRoom);
}

void GameMainLayer::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    eng::Vec2 ui = touches.front()->getLocationInView();
    // Counts as a press if the finger both began and lifted inside the rectangle.
    if (pressed == kPressedTitle && kTitleButtonUI.containsPoint(ui)) {
        PressTitleButtonStatePlay();
        return;
    }
    const eng::TouchSet forRoom = RoomTouches(touches, true);
    if (roomProc && !forRoom.empty()) roomProc->TouchesEnded(forRoom);
    pressed = kPressedNone;
}

void GameMainLayer::PressTitleButtonStatePlay() {
    HideMyAdView();
    app->ShowPopupAdView(-1);
    app->PlayEffectAsync(sound::button, false);
    app->StopBackgroundMusic();
    GoToTitle();
}

// Unlike leaving from play, this shows no popup ad and does not stop the music.
void GameMainLayer::PressTitleButtonStateTweetScreen() {
    HideMyAdView();
    app->PlayEffectAsync(sound::button, false);
    GoToTitle();
}

// Home, where and when the title button would take the player there; otherwise (a fade, a room that
// holds the button back) the key is taken and nothing happens, so it never quits mid-game.
bool GameMainLayer::GoBack() {
    const bool titleAllowed = !roomProc || roomProc->IsEnablePushTitleButton();
    if (state == kStatePlay && titleButton && titleButton->isVisible() && titleAllowed) {
        pressed = kPressedNone;
        PressTitleButtonStatePlay();
    } else if (state == kStateTweetScreen) {
        pressed = kPressedNone;
        PressTitleButtonStateTweetScreen();
    }
    return true;
}

// Records which button the finger went down on, for the release to compare. A tweet already sent
// makes its button skip the test.
void GameMainLayer::TouchesBeganStateTweetScreen(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    eng::Touch* touch = touches.front();
    eng::Vec2 ui = touch->getLocationInView();
    eng::Vec2 gl = touch->getLocation();
    if (kTitleButtonUI.containsPoint(ui)) {
        pressed = kPressedTitle;
    } else if (tweetAvailable && IsButtonHit(tweetButton, gl)) {
        pressed = kPressedTweet;
        tweetButton->setTextureRect(kTweetButtons[0].pressed);
    } else if (IsButtonHit(nextButton, gl)) {
        pressed = kPressedNext;
        nextButton->setTextureRect(kTweetButtons[1].pressed);
    } else if (IsButtonHit(reviewButton, gl)) {
        pressed = kPressedReview;
        reviewButton->setTextureRect(kTweetButtons[2].pressed);
    } else {
        if (gameFeatIcon && IsOnGameFeatIcon(ui)) {
            gameFeatIcon->ToucheBegan(touches);
            pressed = kPressedGameFeat;
        }
        // Tested after the other icon, so where both are hit, this one is kept.
        if (myIconAd && myIconAd->icon && app->IsHit(myIconAd->icon, gl)) pressed = kPressedIconAd;
    }
}

// The icon's 40-point square below its position, in UI points.
bool GameMainLayer::IsOnGameFeatIcon(const eng::Vec2& ui) const {
    const eng::Vec2 at = eng::Director::instance().convertToUI(gameFeatIcon->getPosition());
    // With the icon at rest at (264, 88), this covers x 264 to 304 and y 48 to 88.
    return eng::Rect(at.x, at.y - 40, 40, 40).containsPoint(ui);
}

// The title acts wherever the finger lifts; every other button needs the release on the button
// where the touch began.
void GameMainLayer::TouchesEndedStateTweetScreen(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    eng::Vec2 gl = touches.front()->getLocation();
    if (pressed == kPressedTitle) {
        PressTitleButtonStateTweetScreen();
        return;
    }
    if (pressed == kPressedTweet && IsButtonHit(tweetButton, gl)) {
        app->PlayEffectAsync(sound::button, false);
        // Set before the call, so a result delivered while SendTweetText is still running is not
        // overwritten by this state.
        state = kStateWaitTweetResult;
        pressed = kPressedNone;
        SendTweetText();
        return;
    }
    if (pressed == kPressedNext && IsButtonHit(nextButton, gl)) {
        app->PlayEffectAsync(sound::button, false);
        // After the ending of a time attack there is no next room, so Next leads home.
        if (roomIndex > kLastPuzzleRoom && mode == kModeTimeAttack) {
            HideMyAdView();
            GoToTitle();
            return;
        }
        // No return here: the code below still clears the press and puts the button pictures back.
        state = kStateInitWaitRoomProcFadeOut;
    }
    if (pressed == kPressedReview && IsButtonHit(reviewButton, gl)) {
        app->PlayEffectAsync(sound::button, false);
        app->ShowAppReviewScreen();
    }
    if (pressed == kPressedGameFeat && gameFeatIcon &&
        IsOnGameFeatIcon(touches.front()->getLocationInView())) {
        app->PlayEffectAsync(sound::button, false);
        gameFeatIcon->ToucheEnded(touches);
    }
    if (pressed == kPressedIconAd && myIconAd && myIconAd->icon && app->IsHit(myIconAd->icon, gl)) {
        app->PlayEffectAsync(sound::button, false);
        if (SocketManager* reports = app->GetSocketManager()) reports->SendAppIconClick(3, myIconAd->appNo);
        // tickStateTweetScreen opens the store when this runs out; another tap before then starts
        // the quarter second again.
        myIconAd->openDelay = 0.25f;
    }
    pressed = kPressedNone;
    ShowButtonPictures();
}

// After a tweet was sent its button is left alone, so the pressed picture goes on showing that it
// is used up.
void GameMainLayer::ShowButtonPictures() {
    if (tweetButton && tweetAvailable) tweetButton->setTextureRect(kTweetButtons[0].normal);
    if (nextButton) nextButton->setTextureRect(kTweetButtons[1].normal);
    if (reviewButton) reviewButton->setTextureRect(kTweetButtons[2].normal);
}

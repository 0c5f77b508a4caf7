#pragma once
// The in-game screen: the frame around the room (HUD), the current room procedure, the clocks, the
// first clear time of each room, the tweet screen between rooms and the fades from room to room.
#include "app/LayerBase.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "play/HintView.h"
#include "play/MotionPadView.h"
#include "rooms/PlayRun.h"
#include "rooms/RoomProcBase.h"
#include <memory>
#include <set>
#include <string>
#include <vector>

class CSettings;
class GameFeatIcon;
class GameAppBase;

// The icon ad of the tweet screen: one of our other apps, opened in the store a moment after a tap.
class MyIconAdInfo {
public:
    virtual ~MyIconAdInfo();
    float openDelay = 0;
    int appNo = 0;
    std::string appId;
    std::string url;
    eng::RefPtr<eng::Sprite> icon;
    eng::RefPtr<eng::Sprite> badge;
};

class GameMainLayer : public LayerBase, public PlayRun {
public:
    // The layer's states; the Init states set up and move on in the same frame.
    enum State {
        kStateConstructed = 0,
        kStatePlay = 1,
        kStateInitWaitRoomProcFadeIn = 2, // start the room
        kStateWaitRoomProcFadeIn = 3,
        kStateInitTweetScreen = 4,
        kStateTweetScreen = 5,
        kStateInitWaitRoomProcFadeOut = 6, // leave the room
        kStateWaitRoomProcFadeOut = 7,
        kStateInitNextStage = 8,
        kStateGoToTitle = 10,       // the title scene is fading in
        kStateInitSendTweet = 11,   // a tweet is sent again after a delay
        kStateWaitTweetResult = 12, // the host has the tweet; SendTweetEnd comes back
    };
    // Which button a touch began on.
    enum Pressed {
        kPressedNone = 0,
        kPressedTitle = 1,
        kPressedTweet = 2,
        kPressedNext = 3,
        kPressedReview = 4,
        kPressedGameFeat = 5,
        kPressedIconAd = 6,
    };

    static eng::Scene* scene(int roomIndex, int mode);
    static GameMainLayer* create(int roomIndex, int mode);
    ~GameMainLayer() override;

    void SendTweetEnd(int result) override;
    void EnterForeground() override;
    bool GoBack() override;

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesMoved(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    void onTouchesCancelled(const eng::TouchSet& touches) override { onTouchesEnded(touches); }
    void onAccelerate(const eng::Acceleration& sample) override;

    void GetTweetText(std::string& out);
    void SendTweetText();
    void UpdateTimeAtack();
    void InitMyIconAd();
    void HideMyAdView();

    // Read by the room procedures and the headless runner.
    int GetState() const { return state; }
    int GetRoomIndex() const { return roomIndex; }
    int GetMode() const override { return mode; }
    float GetTotalClock() const override { return totalClock; }
    float GetRoomClock() const { return roomClock; }
    RoomProcBase* GetRoomProc() const { return roomProc.get(); }
    // The room's hints; null in the time attack and the ending.
    HintView* GetHints() const { return hints.get(); }
    // Null until a room first shows it.
    MotionPadView* GetMotionPad() const { return motionPad.get(); }
    std::string GetTimerText() const { return timerLabel ? timerLabel->getString() : std::string(); }
    static GameMainLayer* Running();

private:
    GameMainLayer(int roomIndex, int mode);
    void Init();
    void tick(float dt);
    void tickAdRefresh(float dt);
    void tickStatePlay(float dt);
    void tickStateInitWaitRoomProcFadeIn();
    void tickStateInitTweetScreen();
    void tickStateTweetScreen(float dt);
    void tickSteteInitWaitRoomProcFadeOut();
    void tickStateInitNextStage();
    void tickStateInitSendTweet(float dt);
    void RoomProcFadeInEnd();
    void RoomProcFadeOutEnd();
    void InitTweetScreenEnd();
    void GoToTitle();
    void PressTitleButtonStatePlay();
    void PressTitleButtonStateTweetScreen();
    void HideHud();
    void UpdateMotionPad();
    // The touches of the set the hints and the motion pad did not take, for the room.
    eng::TouchSet RoomTouches(const eng::TouchSet& touches, bool ending);

    void TouchesBeganStatePlay(const eng::TouchSet& touches);
    void TouchesEndedStatePlay(const eng::TouchSet& touches);
    void TouchesBeganStateTweetScreen(const eng::TouchSet& touches);
    void TouchesEndedStateTweetScreen(const eng::TouchSet& touches);
    bool IsButtonHit(eng::Sprite* button, const eng::Vec2& glPoint);
    bool IsOnGameFeatIcon(const eng::Vec2& ui) const;
    void ShowButtonPictures();

    SpriteUnRetina* AddHudSprite(eng::SpriteBatchNode* into, const eng::Rect& rect, float scaleX,
                                 float scaleY, const eng::Vec2& ui);
    eng::LabelBMFont* MakeDotLabel(const std::string& text, const eng::Vec2& ui);
    eng::LabelTTF* MakeCaption(const std::string& text, float size, const eng::Size& box,
                               const eng::Vec2& ui);

    GameAppBase* app;
    CSettings* settings = nullptr;
    eng::RefPtr<eng::SpriteBatchNode> batchA, batchB, batchSystem, batchSystemDot;
    eng::RefPtr<eng::Sprite> titleButton, tweetButton, nextButton, reviewButton;
    std::vector<eng::RefPtr<eng::Sprite>> hudSprites;
    std::vector<eng::RefPtr<eng::Node>> tweetScreenNodes;
    eng::RefPtr<eng::LabelBMFont> roomLabel, timerLabel;
    eng::RefPtr<eng::LabelTTF> tweetTextLabel;
    eng::RefPtr<RoomProcBase> roomProc;
    eng::RefPtr<GameFeatIcon> gameFeatIcon;
    eng::RefPtr<HintView> hints;
    std::set<int> hintTouches; // ids of touches that began on the hints, kept from the room
    eng::RefPtr<MotionPadView> motionPad;
    std::set<int> padTouches; // the same for the motion pad's
    std::unique_ptr<MyIconAdInfo> myIconAd;
    int state = kStateConstructed;
    int pressed = kPressedNone;
    int roomIndex = 0;
    int mode = kModeNormal;
    float totalClock = 0;
    float roomClock = 0;
    float tweetRetryDelay = 0;
    float adRefreshElapsed = 0;
    bool tweetAvailable = true;
};

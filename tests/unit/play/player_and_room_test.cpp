// The player's action queue, the room base's life cycle, touch tracking, rattle and clear banner, and the
// music fade, each driven frame by frame at 60 Hz.
#include "PlayTestSupport.h"

#include "assetgen/ArtRects.h"
#include "rooms/CharInfoPlayer.h"
#include "rooms/ProcBase.h"
#include "rooms/RoomProcBase.h"

namespace {

// A room with nothing of its own, so the base's operations can be reached. It notes the state each
// frame ends in (when it changes) and counts its puzzle steps.
class BareRoom : public RoomProcBase {
public:
    explicit BareRoom(eng::Node* parent, int walkOut = CharInfoPlayer::kLeft)
        : RoomProcBase(parent, walkOut) {
        Init();
    }
    void Init() override {
        RoomProcBase::Init();
        state = StatePlay;
    }
    void tickStatePlay(float) override { ++playSteps; }
    void tickFrameEnd(float) override {
        if (statesSeen.empty() || statesSeen.back() != state) statesSeen.push_back(state);
    }
    int playSteps = 0;
    std::vector<int> statesSeen;
    using RoomProcBase::AddProcBGMVolumeFadeTo;
    using RoomProcBase::clearBanner;
    using RoomProcBase::clearDelay;
    using RoomProcBase::GetTouch;
    using RoomProcBase::OpenDoor;
    using RoomProcBase::PlayDoorSound;
    using RoomProcBase::procs;
    using RoomProcBase::state;
};

class RoomBaseTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        room = eng::adopt(new BareRoom(Running()));
    }
    void TearDown() override {
        room = nullptr;
        PlayTest::TearDown();
    }
    // One frame: the room first, as the in-game layer ticks it, then the engine.
    void RoomFrame() {
        room->tick(1.0f / 60);
        Frame();
    }
    eng::RefPtr<BareRoom> room;
};

TEST_F(RoomBaseTest, QueueOfWaitMoveWaitFadeEndsAfterItsDurationsPlusAFramePerAction) {
    CharInfoPlayer* player = room->GetPlayer();
    player->SetPosition({240, 144});
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->AddActionMove(CharInfoPlayer::kLeft, 1.0f, {80, 144});
    player->AddActionWait(CharInfoPlayer::kBack, 0.25f);
    player->AddActionFadeOut(CharInfoPlayer::kBack, 0.5f);
    EXPECT_FALSE(player->IsEndAction());
    player->StartAction();
    int frames = 0;
    while (!player->IsEndAction() && frames < 400) {
        RoomFrame();
        ++frames;
    }
    // 2.25 s is 135 frames; each action starts on the frame after the previous one ended.
    EXPECT_GE(frames, 135);
    EXPECT_LE(frames, 140);
    EXPECT_EQ(player->GetPosition(), eng::Vec2(80, 144));
    EXPECT_EQ(player->GetSprite()->getOpacity(), 0);
    // A footstep every other walking frame of the move (0.1 s frames), none in the waits or the fade;
    // the fade sounds once.
    EXPECT_GE(host.CountEffect("se02"), 4u);
    EXPECT_LE(host.CountEffect("se02"), 5u);
    EXPECT_EQ(host.CountEffect("se03"), 1u);
    auto fade = std::find(host.effects.begin(), host.effects.end(), "se03");
    EXPECT_EQ(std::count(fade, host.effects.end(), "se02"), 0);
}

TEST_F(RoomBaseTest, JumpHeightDependsOnTheRise) {
    struct Case {
        float rise, height;
    } cases[] = {{32, 36}, {0, 20}, {-32, 28}};
    for (const Case& c : cases) {
        CharInfoPlayer* player = room->GetPlayer();
        player->SetPosition({100, 100});
        player->AddActionJump(CharInfoPlayer::kRight, 1.0f, {160, 100 + c.rise});
        player->StartAction();
        RoomFrame(); // the jump starts
        for (int i = 0; i < 30; ++i) RoomFrame();
        // Half way the arc stands `height` above the straight line between the ends.
        EXPECT_NEAR(player->GetPosition().y, 100 + c.rise / 2 + c.height, 0.5f) << "rise " << c.rise;
        while (!player->IsEndAction()) RoomFrame();
        EXPECT_EQ(player->GetPosition(), eng::Vec2(160, 100 + c.rise));
    }
    EXPECT_EQ(host.CountEffect("se09"), 3u);
}

TEST_F(RoomBaseTest, PlayEffectActionShowsTheLeftStartPictureUntilTheNextAction) {
    CharInfoPlayer* player = room->GetPlayer();
    player->AddActionPlayEffect("se05");
    player->AddActionWait(CharInfoPlayer::kFront, 0.1f);
    player->StartAction();
    RoomFrame();
    EXPECT_EQ(host.CountEffect("se05"), 1u);
    EXPECT_EQ(player->GetSprite()->getTextureRect().origin.x, 24);
    EXPECT_FALSE(player->GetSprite()->isFlipX());
    RoomFrame();
    EXPECT_EQ(player->GetSprite()->getTextureRect().origin.x, 40); // the front picture of the wait
}

TEST_F(RoomBaseTest, WalkingFramesAlternateAndRightIsMirrored) {
    CharInfoPlayer* player = room->GetPlayer();
    player->SetPosition({0, 100});
    player->AddActionMove(CharInfoPlayer::kRight, 1.0f, {100, 100});
    player->StartAction();
    std::vector<float> xs;
    for (int i = 0; i < 16; ++i) {
        RoomFrame();
        xs.push_back(player->GetSprite()->getTextureRect().origin.x);
        EXPECT_TRUE(player->GetSprite()->isFlipX());
    }
    // Frame 0 (x 8) first; about every 0.1 s (6 or 7 frames, as the float timer runs down) the other.
    EXPECT_EQ(xs[0], 8);
    std::vector<size_t> changes;
    for (size_t i = 1; i < xs.size(); ++i)
        if (xs[i] != xs[i - 1]) changes.push_back(i);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(xs[changes[0]], 24);
    EXPECT_EQ(xs[changes[1]], 8);
    for (size_t i = 0; i < changes.size(); ++i) {
        size_t gap = changes[i] - (i ? changes[i - 1] : 0);
        EXPECT_TRUE(gap == 6 || gap == 7) << gap;
    }
}

TEST_F(RoomBaseTest, GetTouchFollowsTheFirstFingerOnly) {
    eng::RefPtr<eng::Touch> first = eng::adopt(new eng::Touch(1, {10, 10}));
    eng::RefPtr<eng::Touch> second = eng::adopt(new eng::Touch(2, {20, 20}));
    EXPECT_EQ(room->GetTouch({first}, true), first.get());
    EXPECT_EQ(room->GetTouch({second}, true), nullptr);
    EXPECT_EQ(room->GetTouch({second, first}, false), first.get());
    room->TouchesEnded({first});
    EXPECT_EQ(room->GetTouch({second}, false), nullptr);
    EXPECT_EQ(room->GetTouch({second}, true), second.get());
}

TEST_F(RoomBaseTest, DoorRattleSoundsAtMostTwicePerSecond) {
    room->PlayDoorSound();
    for (int i = 0; i < 10; ++i) RoomFrame();
    room->PlayDoorSound();
    for (int i = 0; i < 10; ++i) RoomFrame();
    room->PlayDoorSound();
    EXPECT_EQ(host.CountEffect("se06"), 1u);
    for (int i = 0; i < 11; ++i) RoomFrame();
    room->PlayDoorSound();
    EXPECT_EQ(host.CountEffect("se06"), 2u);
}

TEST_F(RoomBaseTest, ClearBannerBouncesAndEndsEightPointsBelowItsStart) {
    room->state = RoomProcBase::StateInitClear;
    room->clearDelay = 0.45f;
    int frames = 0;
    while (room->state != RoomProcBase::StateWaitDelete && frames < 300) {
        RoomFrame();
        ++frames;
    }
    ASSERT_EQ(room->state, RoomProcBase::StateWaitDelete);
    EXPECT_EQ(host.CountEffect("se04"), 1u);
    ASSERT_TRUE(room->clearBanner);
    EXPECT_EQ(BareRoom::GLToUI(room->clearBanner->getPosition()), eng::Vec2(160, 228));
    EXPECT_EQ(room->clearBanner->getOpacity(), 255);
    // 0.45 s delay, 0.35 s bounce, 1.0 s pause.
    EXPECT_NEAR(frames, 108, 4);
}

// Room 1's layout: the door at (80, 334), the player at (240, 336); the room only opens the door.
TEST_F(RoomBaseTest, AnOpenedDoorRunsTheWalkOutAndTheClearToTheEnd) {
    room->GetDoor()->setPosition(BareRoom::UIToGL(80, 334));
    room->GetPlayer()->SetPosition(BareRoom::UIToGL(240, 336));
    for (int i = 0; i < 3; ++i) RoomFrame();
    EXPECT_EQ(room->playSteps, 3);
    room->OpenDoor();
    EXPECT_EQ(host.CountEffect("se01"), 1u);
    EXPECT_EQ(room->GetDoor()->getTextureRect(), art::game_dot::door_open);
    int frames = 0, walkFrames = 0;
    while (room->state != RoomProcBase::StateWaitDelete && frames < 600) {
        RoomFrame();
        ++frames;
        if (room->state == RoomProcBase::StateMoveToDoor) ++walkFrames;
    }
    // The banner's last action ends the room, after the frame's tick.
    ASSERT_EQ(room->state, RoomProcBase::StateWaitDelete);
    using S = room_state::State;
    EXPECT_EQ(room->statesSeen,
              (std::vector<int>{S::StatePlay, S::StateMoveToDoor, S::StateInitClear, S::StateClear}));
    EXPECT_EQ(room->playSteps, 3);
    // 0.5 s front, 160 points in 1.5 s, 0.25 s back, 0.5 s fading: 2.75 s, and a frame per action.
    EXPECT_NEAR(walkFrames, 165, 6);
    EXPECT_EQ(BareRoom::GLToUI(room->GetPlayer()->GetPosition()), eng::Vec2(80, 336));
    EXPECT_EQ(room->GetPlayer()->GetSprite()->getOpacity(), 0);
    EXPECT_EQ(host.CountEffect("se04"), 1u);
}

TEST_F(RoomBaseTest, TheWalkOutFacesTheRoomsDirection) {
    for (int d : {CharInfoPlayer::kLeft, CharInfoPlayer::kRight}) {
        auto other = eng::adopt(new BareRoom(Running(), d));
        other->GetDoor()->setPosition(BareRoom::UIToGL(160, 334));
        other->GetPlayer()->SetPosition(BareRoom::UIToGL(d == CharInfoPlayer::kLeft ? 240 : 80, 336));
        other->OpenDoor();
        // Past the 0.5 s facing front, into the walk.
        for (int i = 0; i < 45; ++i) other->tick(1.0f / 60), Frame();
        EXPECT_EQ(other->GetPlayer()->GetSprite()->isFlipX(), d == CharInfoPlayer::kRight)
            << "direction " << d;
        EXPECT_NE(BareRoom::GLToUI(other->GetPlayer()->GetPosition()).x,
                  d == CharInfoPlayer::kLeft ? 240 : 80);
    }
}

TEST_F(RoomBaseTest, TimeCountsOnlyWhileThePuzzleIsPlayedOrThePlayerWalksOut) {
    const bool counts[] = {false, true, true, true, false, false, false};
    for (int s = 0; s <= 6; ++s) {
        room->state = s;
        EXPECT_EQ(room->IsEnableTimeAtackCount(), counts[s]) << "state " << s;
    }
}

TEST_F(RoomBaseTest, MusicFadeReachesItsTargetAndLeavesTheList) {
    app->SetBackgroundMusicVolume(1.0f);
    room->AddProcBGMVolumeFadeTo(0, 0.5f, 0);
    for (int i = 0; i < 15; ++i) RoomFrame();
    EXPECT_NEAR(app->GetBackgroundMusicVolume(), 0.5f, 0.01f);
    for (int i = 0; i < 15; ++i) RoomFrame();
    EXPECT_NEAR(app->GetBackgroundMusicVolume(), 0.0f, 1e-6f);
    RoomFrame();
    EXPECT_TRUE(room->procs.empty());
}

TEST_F(RoomBaseTest, MusicFadeWaitsForItsDelayAndStartsFromTheVolumeAtCreation) {
    app->SetBackgroundMusicVolume(0.8f);
    room->AddProcBGMVolumeFadeTo(0.6f, 0.5f, 0.2f);
    app->SetBackgroundMusicVolume(0.3f); // changed after creation: the fade still starts from 0.8
    for (int i = 0; i < 35; ++i) RoomFrame();
    EXPECT_FLOAT_EQ(app->GetBackgroundMusicVolume(), 0.3f);
    for (int i = 0; i < 40; ++i) RoomFrame();
    EXPECT_NEAR(app->GetBackgroundMusicVolume(), 0.2f, 1e-6f);
    EXPECT_TRUE(room->procs.empty());
}

} // namespace

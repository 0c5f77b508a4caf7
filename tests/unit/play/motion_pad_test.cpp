// The on-screen motion pad: the samples its handle and buttons make, where it shows, and that its
// samples stand in for the host's while it is shown.
#include "PlayTestSupport.h"

#include "play/GameMainLayer.h"
#include "play/MotionPad.h"
#include "play/MotionPadView.h"
#include "rooms/RoomProc007.h"
#include "save/CSettings.h"
#include "save/MotionSetting.h"

#include <cmath>

namespace {

constexpr double kEps = 1e-6;

void ExpectSample(const eng::Acceleration& a, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(a.x, x, kEps) << what;
    EXPECT_NEAR(a.y, y, kEps) << what;
    EXPECT_NEAR(a.z, z, kEps) << what;
}

TEST(MotionPadTest, HandlePositionIsGravityOnTheScreen) {
    const double h = std::sqrt(0.5);
    struct Case {
        const char* what;
        eng::Vec2 handle; // x right, y down, -1..1
        double x, y, z;
    };
    const Case cases[] = {
        {"centre: face up", {0, 0}, 0, 0, -1},          {"bottom: upright", {0, 1}, 0, -1, 0},
        {"top: on its head", {0, -1}, 0, 1, 0},         {"right: right edge down", {1, 0}, 1, 0, 0},
        {"left: left edge down", {-1, 0}, -1, 0, 0},    {"half way down", {0, 0.6f}, 0, -0.6, -0.8},
        {"past the rim: on the rim", {3, -3}, h, h, 0}, {"bottom-right diagonal", {0.6f, 0.8f}, 0.6, -0.8, 0},
    };
    for (const Case& c : cases) {
        MotionPad pad;
        pad.SetHandle(c.handle);
        const eng::Acceleration a = pad.nextSample(1.0f / 60);
        ExpectSample(a, c.x, c.y, c.z, c.what);
        EXPECT_NEAR(a.x * a.x + a.y * a.y + a.z * a.z, 1.0, kEps) << c.what << ": one g";
    }
}

TEST(MotionPadTest, TurnedOverStandsOnItsHeadUntilPressedAgain) {
    MotionPad pad;
    pad.TurnOver();
    ExpectSample(pad.nextSample(0), 0, 1, 0, "turned over, handle in the middle");
    pad.SetHandle({1, 0});
    const eng::Acceleration tipped = pad.nextSample(0);
    ExpectSample(tipped, std::sqrt(0.5), std::sqrt(0.5), 0, "turned over, tipped right: half way at most");
    pad.TurnOver();
    ExpectSample(pad.nextSample(0), 1, 0, 0, "the right way round again: the handle's tilt");
    pad.TurnOver();
    pad.Reset();
    EXPECT_FALSE(pad.IsTurnedOver());
    ExpectSample(pad.nextSample(0), 0, 0, -1, "a room starts face up");
}

TEST(MotionPadTest, ShakeSwingsWhileHeldAndAFewFramesAfterATap) {
    MotionPad pad;
    pad.SetHandle({0, 1});
    // A tap: the button goes down and up before a frame runs.
    pad.SetShaking(true);
    pad.SetShaking(false);
    for (int i = 0; i < MotionPad::kMinShakeFrames; ++i)
        ExpectSample(pad.nextSample(0), 0, i % 2 == 0 ? 1 : -1, 0, "tap frame " + std::to_string(i));
    ExpectSample(pad.nextSample(0), 0, -1, 0, "after the tap: back to the handle");
    // Held: it goes on as long as the button is down, then stops at once.
    pad.SetShaking(true);
    for (int i = 0; i < 3 * MotionPad::kMinShakeFrames; ++i)
        EXPECT_NEAR(std::fabs(pad.nextSample(0).y), 1, kEps);
    pad.SetShaking(false);
    ExpectSample(pad.nextSample(0), 0, -1, 0, "released after a long hold");
}

TEST(MotionPadTest, BrokenHandlePointsAreIgnored) {
    MotionPad pad;
    pad.SetHandle({0.5f, 0});
    pad.SetHandle({NAN, 0});
    pad.SetHandle({0, INFINITY});
    EXPECT_EQ(pad.Handle(), eng::Vec2(0.5f, 0));
}

class MotionPadLayerTest : public PlayTest {
protected:
    GameMainLayer* Start(int room) {
        eng::Director::instance().replaceScene(GameMainLayer::scene(room, GameMainLayer::kModeNormal));
        Frame();
        GameMainLayer* layer = GameMainLayer::Running();
        while (layer && layer->GetState() != GameMainLayer::kStatePlay) Frame();
        return layer;
    }
};

TEST_F(MotionPadLayerTest, ShownInRoomsThatMoveWithThePhoneWhenChosenOrWithoutASensor) {
    struct Case {
        int room;
        int setting;
        bool sensor;
        bool shown;
    };
    using namespace motion_setting;
    const Case cases[] = {
        {6, kOnScreen, true, true},      {11, kOnScreen, true, true},     {14, kOnScreen, true, true},
        {15, kOnScreen, true, true},     {4, kOnScreen, true, true},      {0, kOnScreen, true, false},
        {17, kOnScreen, true, false},    {6, kSensor, true, false},       {6, kSensor, false, false},
        {6, kFollowDevice, true, false}, {6, kFollowDevice, false, true},
    };
    for (const Case& c : cases) {
        app->GetSetting()->settingMotion = c.setting;
        app->SetMotionSensorUsable(c.sensor);
        GameMainLayer* layer = Start(c.room);
        ASSERT_NE(layer, nullptr);
        const std::string what = "room index " + std::to_string(c.room) + " setting " +
                                 std::to_string(c.setting) + " sensor " + std::to_string(c.sensor);
        EXPECT_EQ(layer->GetMotionPad() && layer->GetMotionPad()->IsShown(), c.shown) << what;
        EXPECT_EQ(eng::Director::instance().getMotionSource() != nullptr, c.shown) << what;
    }
}

TEST_F(MotionPadLayerTest, PadTouchesMoveThePhoneAndNeverReachTheRoom) {
    app->GetSetting()->settingMotion = motion_setting::kOnScreen;
    GameMainLayer* layer = Start(6);
    ASSERT_NE(layer, nullptr);
    eng::Director& director = eng::Director::instance();
    ASSERT_NE(director.getMotionSource(), nullptr);
    const eng::Vec2 centre = MotionPadView::WellCentre();

    // Dragged to the right edge of the well and let go: the phone stays tipped right, and the host's
    // own samples (a sensor, keys, a script) are dropped while the pad shows.
    director.handleTouchesBegin({{3, centre}});
    Frame();
    director.handleTouchesMove({{3, centre + eng::Vec2(MotionPadView::kTravel * 2, 0)}});
    Frame();
    director.handleTouchesEnd({{3, centre + eng::Vec2(MotionPadView::kTravel * 2, 0)}});
    Frame();
    EXPECT_EQ(layer->GetMotionPad()->Pad().Handle(), eng::Vec2(1, 0));
    EXPECT_TRUE(director.feedMotionSource(1.0f / 60));
    CharInfoPlayer* player = layer->GetRoomProc()->GetPlayer();
    EXPECT_EQ(player->GetRotateDierction(), Room007Gravity::kRightWall);
    director.handleAcceleration({0, 1, 0, 0});
    EXPECT_EQ(player->GetRotateDierction(), Room007Gravity::kRightWall) << "the host's sample was dropped";

    // The turn-over button and the shake button take their touches too; the room's door, touched
    // at the same time by another finger, still opens.
    const eng::Rect turn = MotionPadView::TurnOverArea();
    const eng::Vec2 turnAt{turn.origin.x + 4, turn.origin.y + 4};
    director.handleTouchesBegin({{1, turnAt}, {2, {200, 222}}});
    Frame();
    director.handleTouchesEnd({{1, turnAt}, {2, {200, 222}}});
    Frame();
    EXPECT_TRUE(layer->GetMotionPad()->Pad().IsTurnedOver());
    EXPECT_EQ(host.CountEffect("se01"), 1u) << "the door opened";

    // Leaving the room hands the phone back to the host.
    director.replaceScene(eng::Scene::create());
    Frames(2);
    EXPECT_EQ(director.getMotionSource(), nullptr);
    EXPECT_FALSE(director.feedMotionSource(1.0f / 60));
}

} // namespace

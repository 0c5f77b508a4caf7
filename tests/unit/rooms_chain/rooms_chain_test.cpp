// Room 19's counter check, room 22's reels, coin counting and sinking, and room 25's composed pictures.
#include "play/PlayTestSupport.h"
#include "rooms/Room019Counters.h"
#include "rooms/Room022Coins.h"
#include "rooms/RoomProc019.h"
#include "rooms/RoomProc022.h"
#include "rooms/RoomProc025.h"
#include "save/CSettings.h"

#include <gtest/gtest.h>

namespace {

// ---- room 19

TEST(Room19Counters, AllThreeMustMatchTheirColour) {
    struct Case {
        std::array<int, 3> counters, balls;
        bool right;
    };
    // The second case has the right numbers with two colours exchanged, so comparing totals or
    // sorted values would wrongly pass it.
    const Case cases[] = {
        {{5, 6, 3}, {5, 6, 3}, true},  {{6, 5, 3}, {5, 6, 3}, false}, {{5, 6, 2}, {5, 6, 3}, false},
        {{0, 0, 0}, {2, 2, 2}, false}, {{2, 2, 2}, {2, 2, 2}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(Room019Counters::IsCountRight(c.counters, c.balls), c.right);
}

// A counter shows one digit, so ten touches from 4 run up to 9, wrap to 0 and end on 4 again.
TEST(Room19Counters, TenTouchesComeBackRound) {
    int v = 4;
    for (int i = 0; i < 10; ++i) v = Room019Counters::NextCounterValue(v);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(Room019Counters::NextCounterValue(9), 0);
}

// The counters start at 0 and only turn forwards. Going past the right value is not remembered as
// a success: the way back is on through 9 and 0.
TEST(Room19Counters, TheDoorWaitsForEveryCounterToReachItsColoursCount) {
    Room019Counters c;
    const int balls[3] = {2, 6, 3};
    for (int k = 0; k < 3; ++k) c.SetBallCount(k, balls[k]);
    for (int i = 0; i < 2; ++i) c.TurnCounter(0);
    for (int i = 0; i < 6; ++i) c.TurnCounter(1);
    EXPECT_FALSE(c.IsRight()) << "the third counter still 0";
    for (int i = 0; i < 4; ++i) c.TurnCounter(2);
    EXPECT_FALSE(c.IsRight()) << "one past the count";
    // The third counter stands at 4, so nine more touches make 13 in all, which shows as 3.
    for (int i = 0; i < 9; ++i) c.TurnCounter(2); // round again to 3
    EXPECT_EQ(c.CounterValue(2), 3);
    EXPECT_TRUE(c.IsRight());
}

// The draw is split into five equal parts, one for each count from 2 to 6. The cases sit on both
// sides of the first border, 0.19 and 0.2, and just under 1, where the count must not run on to 7.
TEST(Room19Counters, EachColourHasTwoToSixBalls) {
    const std::pair<float, int> cases[] = {{0.0f, 2}, {0.19f, 2}, {0.2f, 3}, {0.5f, 4}, {0.99999f, 6}};
    for (auto [draw, n] : cases) EXPECT_EQ(Room019Counters::BallCountFor(draw), n) << draw;
}

// The left half must have come to at least 152 and the right half to at most 168, both limits
// included; a tenth of a point short on either side is enough to fail.
TEST(Room19Counters, TheSwitchIsMadeOnlyWhenBothHalvesReachTheMiddle) {
    const struct {
        float left, right;
        bool joined;
    } cases[] = {
        {152, 168, true}, {160, 160, true}, {151.9f, 168, false}, {152, 168.1f, false}, {24, 296, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Room019Counters::IsSwitchJoined(c.left, c.right), c.joined) << c.left << " " << c.right;
}

class RoomChainTest : public PlayTest {
protected:
    // Rooms are given this node as a raw pointer, so the fixture holds the reference that keeps it
    // alive for the whole test body.
    eng::RefPtr<eng::Node> parent = eng::Node::create();
};

TEST_F(RoomChainTest, Room19BallsStayInsideThroughLongFramesAndTheWorldGoesWithTheRoom) {
    eng::RefPtr<RoomProc019> room = eng::autoreleased(new RoomProc019(parent.get()));
    int balls = 0;
    // The test only bounds each colour's count and adds up what this room got, because the later
    // checks on bodies and balls must hold for whatever number was dealt.
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(room->GetBallCount(k), 2);
        EXPECT_LE(room->GetBallCount(k), 6);
        balls += room->GetBallCount(k);
    }
    // Walls and three boxes are four static bodies.
    EXPECT_EQ(room->GetBodyCount(), balls + 4);
    // Ordinary frames surround hitches of up to ten seconds. A ball carried through a wall by one
    // long step would be missing from the inside count below.
    for (float dt : {1.0f / 60, 0.5f, 2.0f, 10.0f, 1.0f / 60}) room->tick(dt);
    EXPECT_EQ(room->GetBallsInsideRoom(), balls);
    EXPECT_EQ(room->GetState(), RoomProcBase::StatePlay);
}

// ---- room 22

TEST(Room22Rules, FrameSinksWithTheCountToItsLowestPoint) {
    // The frame goes down from 336 to 432 in even steps over 35 coins, so 7 coins give 336 + 96 *
    // 7 / 35 = 355.2. Past 35 it stays at 432.
    const std::pair<int, float> cases[] = {{0, 336}, {7, 355.2f}, {35, 432}, {80, 432}};
    for (auto [counted, y] : cases) EXPECT_FLOAT_EQ(Room022Coins::FrameTargetY(counted), y) << counted;
}

// All three reels are read at the same offset. Only column 2 of the table holds one symbol three
// times, so stopping the reels together pays in just one of seven places.
TEST(Room22Rules, ReelsReadTheirTableAndOnlyCellTwoPaysOnEqualStops) {
    const int table[3][7] = {{0, 3, 3, 3, 1, 2, 1}, {3, 2, 3, 1, 3, 0, 1}, {2, 1, 3, 2, 1, 3, 0}};
    for (int cell = 0; cell < 7; ++cell) {
        // Cells run against the offset, 32 points each: cell 6 is at 0, cell 2 at 128 and cell 0
        // at 192.
        const float offset = float(32 * (6 - cell));
        int same = 0;
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(RoomProc022SlotInfo::SymbolAt(r, offset), table[r][cell]);
            // The first reel is compared with itself and always counts, so 3 means that all of
            // them agree.
            same += RoomProc022SlotInfo::SymbolAt(r, offset) == RoomProc022SlotInfo::SymbolAt(0, offset);
        }
        EXPECT_EQ(same == 3, cell == 2) << cell;
    }
    EXPECT_EQ(Room022Coins::Payout(3), 40);
    EXPECT_EQ(Room022Coins::Payout(0), 5);
    // The text is padded to eight digits, and a number too long for them shows as eight nines
    // instead of widening the label.
    EXPECT_EQ(RoomProc022::CoinTotalText(42), "00000042");
    EXPECT_EQ(RoomProc022::CoinTotalText(123456789), "99999999");
}

// The prize doubles with each symbol, from 5 for symbol 0 to 40 for symbol 3. The losing cases put
// the odd symbol in each of the three places, so a check of only one pair of reels would be
// caught.
TEST(Room22Rules, OnlyThreeEqualSymbolsPay) {
    const struct {
        std::array<int, 3> symbols;
        int won;
    } cases[] = {{{0, 0, 0}, 5}, {{1, 1, 1}, 10}, {{2, 2, 2}, 20}, {{3, 3, 3}, 40},
                 {{3, 3, 2}, 0}, {{2, 3, 3}, 0},  {{3, 2, 3}, 0},  {{0, 1, 2}, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Room022Coins::Win(c.symbols), c.won) << c.symbols[0] << c.symbols[1] << c.symbols[2];
}

TEST(Room22Rules, TheWayOutNeedsThirtyFiveCountedTheDoorOpenAndTheTrayAtRest) {
    Room022Coins tray;
    // The result tells whether the count rose. The tray keeps the highest number seen, so 12 after
    // 20 returns false and leaves 20.
    EXPECT_TRUE(tray.CountResting(20));
    EXPECT_FALSE(tray.CountResting(12)) << "coins rolling off never take the count back";
    EXPECT_EQ(tray.Counted(), 20);
    EXPECT_FALSE(tray.IsWayOut(true, true));
    EXPECT_TRUE(tray.CountResting(34));
    EXPECT_FALSE(tray.IsWayOut(true, true)) << "one short";
    // The chute stays open up to 34 and shuts on the 35th coin, the same count that the way out
    // needs.
    EXPECT_TRUE(tray.IsChuteOpen());
    EXPECT_TRUE(tray.CountResting(35));
    EXPECT_FALSE(tray.IsChuteOpen());
    EXPECT_FALSE(tray.IsWayOut(false, true)) << "door shut";
    EXPECT_FALSE(tray.IsWayOut(true, false)) << "tray still sinking";
    EXPECT_TRUE(tray.IsWayOut(true, true));
}

TEST(Room22Rules, TheChutePaysOnLuckyDrawsForThirtyTapsThenFortyOnce) {
    Room022Coins tray;
    // The line between losing and winning lies somewhere from 0.665 to 0.675. Two draws in each
    // four win, so 28 taps bring 14 coins and the last two of the thirty, 0.0 and 0.665, add none.
    const std::pair<float, int> draws[] = {{0.0f, 0}, {0.665f, 0}, {0.675f, 1}, {0.99f, 1}};
    int coins = 0;
    for (int tap = 0; tap < Room022Coins::kLuckyTaps; ++tap) {
        ASSERT_TRUE(tray.ChuteTapDraws());
        const auto [draw, expected] = draws[tap % 4];
        EXPECT_EQ(tray.TapChute(draw), expected) << draw;
        coins += expected;
    }
    EXPECT_EQ(coins, 14);
    EXPECT_FALSE(tray.ChuteTapDraws());
    // After the lucky taps the draw no longer matters: even 0, which lost before, brings the 40.
    // The tap after that pays nothing and is not counted, so the number of taps stays at 31.
    EXPECT_EQ(tray.TapChute(0), 40);
    EXPECT_EQ(tray.TapChute(0), 0) << "spent";
    EXPECT_EQ(tray.ChuteTaps(), 31);
}

TEST_F(RoomChainTest, Room22LoadsADamagedTotalIntoTheScoreRange) {
    app->GetSetting()->room22CoinTotal = 123456789;
    eng::RefPtr<RoomProc022> room = eng::autoreleased(new RoomProc022(parent.get()));
    EXPECT_EQ(room->GetCoinTotal(), RoomProc022::kCoinTotalMax);
    EXPECT_EQ(room->GetCoinTotalLabelText(), "09999999");
    // The saved total is read when a room is built, so it has to be changed before the second room
    // is made. A negative total loads as 0.
    app->GetSetting()->room22CoinTotal = -5;
    eng::RefPtr<RoomProc022> again = eng::autoreleased(new RoomProc022(parent.get()));
    EXPECT_EQ(again->GetCoinTotal(), 0);
}

TEST_F(RoomChainTest, Room22CoinsAtRestSinkTheFrameAndTheCountNeverDrops) {
    // The frame moves by actions, so the room sits in the running scene.
    Running()->addChild(parent);
    eng::RefPtr<RoomProc022> room = eng::autoreleased(new RoomProc022(parent.get()));
    EXPECT_EQ(room->GetBodyCount(), 4);
    for (int i = 0; i < 10; ++i) room->AddCoin();
    int previous = 0;
    // Each round needs both calls: the tick moves the room's coins on and Frame runs the actions
    // that lower the frame. The 180 rounds make three seconds for ten coins to come to rest.
    for (int f = 0; f < 180; ++f) {
        room->tick(1.0f / 60);
        Frame();
        EXPECT_GE(room->GetCoinsCounted(), previous);
        previous = room->GetCoinsCounted();
    }
    EXPECT_EQ(room->GetCoinsCounted(), 10);
    EXPECT_NEAR(room->GetFrameUI().y, Room022Coins::FrameTargetY(10), 0.01);
    // A long hitch neither throws the resting coins out nor loses the count.
    room->tick(3.0f);
    for (int f = 0; f < 60; ++f) {
        room->tick(1.0f / 60);
        Frame();
    }
    // The counted number cannot fall, so it alone would not show a coin lost in the hitch; the
    // live count does.
    EXPECT_EQ(room->GetLiveCoinCount(), 10);
    EXPECT_EQ(room->GetCoinsCounted(), 10);
    // Chute coins do not count towards the lasting total.
    EXPECT_EQ(room->GetCoinTotal(), 0);
}

TEST_F(RoomChainTest, Room22ManyFingersOnTheChuteCountOnce) {
    eng::RefPtr<RoomProc022> room = eng::autoreleased(new RoomProc022(parent.get()));
    // The touch set is filled from raw pointers, so this vector must keep the touches alive until
    // both TouchesBegan calls are done.
    std::vector<eng::RefPtr<eng::Touch>> fingers;
    eng::TouchSet set;
    for (int i = 0; i < 5; ++i) {
        fingers.emplace_back(eng::autoreleased(new eng::Touch(i, {float(110 + 15 * i), 224})));
        set.push_back(fingers.back().get());
    }
    room->TouchesBegan(set);
    EXPECT_EQ(room->GetChuteTaps(), 1);
    // No tick runs between the two calls, so the cooldown has had no time to pass.
    room->TouchesBegan(set); // still cooling down
    EXPECT_EQ(room->GetChuteTaps(), 1);
}

// ---- room 25

eng::RefPtr<Texture2DMutable> Canvas(int w, int h) {
    eng::RefPtr<Texture2DMutable> t = eng::autoreleased(new Texture2DMutable(1));
    // An ASSERT returns without a value and will not compile in a function that returns one, so a
    // failure here is recorded and the texture is still handed back.
    EXPECT_TRUE(t->initRect(eng::Size(float(w), float(h))));
    return t;
}

TEST_F(RoomChainTest, Room25PicturesPutTheSolidPiecesOverTheRoomAndKeepItWhereTheyAreEmpty) {
    eng::RefPtr<Texture2DMutable> atlas = Canvas(1024, 1024);
    const eng::Color4B wall{10, 20, 30, 255}, piece{200, 0, 0, 255}, standColour{0, 200, 0, 255},
        screenRoom{1, 2, 3, 255}, figure{9, 9, 9, 255}, doorColour{7, 7, 7, 255};
    // Only these rectangles are painted. The rest of the atlas stays empty, and the compositions
    // must let the room show through there.
    auto fill = [&](int x0, int y0, int w, int h, eng::Color4B c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) atlas->setPixelAt({float(x), float(y)}, c, true);
    };
    fill(312, 824, 144, 184, wall);
    fill(568, 152, 16, 17, piece); // its last row stays empty
    fill(592, 157, 48, 11, standColour);
    fill(464, 824, 245, 184, screenRoom);
    fill(42, 8, 11, 16, figure);
    fill(8, 28, 16, 19, doorColour); // its bottom row stays empty

    eng::RefPtr<Texture2DMutable> room = Canvas(144, 184);
    RoomProc025::ComposeRoomPicture(*atlas, *room);
    eng::RefPtr<Texture2DMutable> screen = Canvas(245, 184);
    RoomProc025::ComposeScreenPicture(*atlas, *screen);

    struct Probe {
        const Texture2DMutable* picture;
        int x, y;
        eng::Color4B colour;
    };
    // The probes sit on corners and just past them. The figure is 11 by 16, so it covers (83, 136)
    // to (93, 151) and x 94 is room again; the door starts at (145, 133), and its empty twentieth
    // row leaves the room visible at y 152.
    const Probe probes[] = {
        {room.get(), 0, 0, wall},
        {room.get(), 143, 183, wall},
        {room.get(), 64, 128, piece},
        {room.get(), 79, 140, piece},       // over the stand's top row
        {room.get(), 64, 145, standColour}, // the stand goes on after the piece
        {room.get(), 48, 141, standColour},
        {room.get(), 95, 151, standColour},
        {room.get(), 48, 152, wall},
        {screen.get(), 0, 0, screenRoom},
        {screen.get(), 244, 183, screenRoom},
        {screen.get(), 83, 136, figure},
        {screen.get(), 93, 151, figure},
        {screen.get(), 94, 136, screenRoom},
        {screen.get(), 145, 133, doorColour},
        {screen.get(), 160, 152, screenRoom},
    };
    for (const auto& p : probes)
        EXPECT_EQ(p.picture->pixelAt({float(p.x), float(p.y)}, true), p.colour) << p.x << "," << p.y;
}

} // namespace

// The in-game layer: first clear times, the clock's cap and the tweet screen's results.
#include "PlayTestSupport.h"

#include "play/GameMainLayer.h"
#include "save/CSettings.h"

namespace {

class GameMainLayerTest : public PlayTest {
protected:
    // Returns once the room can be played, so the frames before that state are already spent. The
    // result is null if no layer is running, which callers check.
    GameMainLayer* Start(int room, int mode) {
        eng::Director::instance().replaceScene(GameMainLayer::scene(room, mode));
        Frame();
        GameMainLayer* layer = GameMainLayer::Running();
        while (layer && layer->GetState() != GameMainLayer::kStatePlay) Frame();
        return layer;
    }
    // Touches room 1's door and runs until the room has reported its end.
    void ClearRoom1(GameMainLayer* layer, float idleSeconds) {
        // One long frame moves the clock by the whole idle time at once, without simulating the
        // frames between.
        if (idleSeconds > 0) Frame(idleSeconds);
        Tap(80, 340);
        // Gives up after 600 frames, 10 s of game time, so a room that doesn't end fails the
        // test's checks instead of hanging it.
        for (int i = 0; i < 600 && layer->GetState() == GameMainLayer::kStatePlay; ++i) Frame();
    }
};

TEST_F(GameMainLayerTest, FirstClearTimeIsStoredOnceInTruncatedHundredths) {
    GameMainLayer* layer = Start(0, GameMainLayer::kModeNormal);
    ASSERT_NE(layer, nullptr);
    ClearRoom1(layer, 12.0f);
    const int stored = app->GetSetting()->firstClearTimeRoom[0];
    // The cast cuts off the fraction: a clock of 12.345 s is stored as 1234, not 1235.
    EXPECT_EQ(stored, int(layer->GetRoomClock() * 100));
    EXPECT_GT(stored, 1200);

    GameMainLayer* again = Start(0, GameMainLayer::kModeNormal);
    ClearRoom1(again, 0);
    // The second run is faster than the stored time, so an unchanged value shows that the first
    // clear is kept and not the best one.
    EXPECT_LT(again->GetRoomClock(), 12.0f);
    EXPECT_EQ(app->GetSetting()->firstClearTimeRoom[0], stored);
}

TEST_F(GameMainLayerTest, AnIndexOutsideTheRoomsPlaysRoom1AndStoresOnlyItsTime) {
    for (int index : {-1, -7, 26, 1000}) {
        SCOPED_TRACE(index);
        CSettings* settings = app->GetSetting();
        // Zero means not cleared yet; without this reset the second index would find the time
        // stored by the first.
        settings->firstClearTimeRoom[0] = 0;
        const int firstClearTime = settings->firstClearTime;
        GameMainLayer* layer = Start(index, GameMainLayer::kModeNormal);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetRoomIndex(), 0);
        ClearRoom1(layer, 1.0f);
        EXPECT_GT(settings->firstClearTimeRoom[0], 0);
        EXPECT_EQ(settings->firstClearTime, firstClearTime);
    }
}

TEST_F(GameMainLayerTest, ClockStopsAt99Minutes59Seconds99) {
    GameMainLayer* layer = Start(0, GameMainLayer::kModeTimeAttack);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetTimerText(), "00:00'00");
    Frame(3000);
    Frame(3000);
    // 99:59'99 is 5999.99 s. Two frames add up to 6000 s and already pass it; the third shows that
    // the clock stays there.
    Frame(3000);
    EXPECT_FLOAT_EQ(layer->GetTotalClock(), GameMainLayer::kClockCap);
    EXPECT_EQ(layer->GetTimerText(), "99:59'99");
}

TEST_F(GameMainLayerTest, TweetEndResults) {
    host.online = true;
    GameMainLayer* layer = Start(0, GameMainLayer::kModeNormal);
    ASSERT_NE(layer, nullptr);
    ClearRoom1(layer, 0);
    for (int i = 0; i < 60 && layer->GetState() != GameMainLayer::kStateTweetScreen; ++i) Frame();
    ASSERT_EQ(layer->GetState(), GameMainLayer::kStateTweetScreen);
    Frames(40);

    Tap(80, 248); // Tweet
    EXPECT_EQ(layer->GetState(), GameMainLayer::kStateWaitTweetResult);
    ASSERT_EQ(host.tweets.size(), 1u);
    // rfind at position 0 tests for a prefix, because the text after it depends on the run.
    EXPECT_EQ(host.tweets[0].rfind("Room 1 cleared ", 0), 0u);

    layer->SendTweetEnd(2); // try again after a second
    EXPECT_EQ(layer->GetState(), GameMainLayer::kStateInitSendTweet);
    // 55 frames are about 0.92 s, still short of the second; the 10 that follow bring it to 1.08 s
    // and the tweet goes out without a tap.
    Frames(55);
    EXPECT_EQ(host.tweets.size(), 1u);
    Frames(10);
    EXPECT_EQ(host.tweets.size(), 2u);
    // The automatic retry ends on the tweet screen, unlike the tap above, which led to
    // kStateWaitTweetResult.
    EXPECT_EQ(layer->GetState(), GameMainLayer::kStateTweetScreen);

    layer->SendTweetEnd(0); // cancelled: the button is usable again
    EXPECT_EQ(layer->GetState(), GameMainLayer::kStateTweetScreen);
    Tap(80, 248);
    EXPECT_EQ(host.tweets.size(), 3u);

    layer->SendTweetEnd(1); // posted: the button no longer reacts
    EXPECT_EQ(layer->GetState(), GameMainLayer::kStateTweetScreen);
    Tap(80, 248);
    // Still 3: the tap after a posted tweet sends nothing, while the one after the cancel raised
    // the count from 2.
    EXPECT_EQ(host.tweets.size(), 3u);
    EXPECT_EQ(layer->GetState(), GameMainLayer::kStateTweetScreen);
}

} // namespace

#pragma once
// Room 6: a stream falls into a pool between the player and the door. Hold the top of the stream for
// 3 s to shut it off; the pool drains, and with the door open the player crosses the empty pool.
#include "rooms/Room006Stream.h"
#include "rooms/RoomProcBase.h"
#include <vector>

// A looping frame animation of one sprite.
class AnimeInfo : public eng::Ref {
public:
    AnimeInfo(SpriteUnRetina* sprite, std::vector<eng::Rect> frames, float period)
        : period(period), timeLeft(period), sprite(sprite), frames(std::move(frames)) {}
    void tick(float dt);

    int frame = 0;
    float period;
    float timeLeft;
    SpriteUnRetina* sprite; // in the room's batch, not owned
    std::vector<eng::Rect> frames;
};

class RoomProc006 : public RoomProcBase {
public:
    explicit RoomProc006(eng::Node* parent);
    ~RoomProc006() override;

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void tickFrameEnd(float dt) override { tickAnime(dt); }
    void tickStatePlay(float dt) override;
    void tickStatePlaySubWaitStopWater(float dt);
    void tickStatePlaySubInitStopWater2();
    void InitStopWater2End();
    void CheckClear();
    void tickAnime(float dt);
    void FlipChange(eng::Node* node);
    void ApplyNarrowing(float narrowing);
    void StopWaterSound();
    void tickStateInitMoveToDoor() override;
    void tickStateMoveToDoor() override;

    std::vector<eng::RefPtr<AnimeInfo>> animations;
    eng::RefPtr<SpriteUnRetina> stream, pool, drain, swimmer;
    Room006Stream water;
    int doorOpened = 0;
    int waterSound = -1;
    float startDelay = 0;
    float fadeIn = 0;
    float savedVolume = 0;
};

#pragma once
// Room 19: balls of three colours fly about without gravity; each counter under the ceiling must show
// how many balls of its colour there are, and then the door opens by itself. Two switch halves in the
// bottom corners, pushed together in the middle of the floor, make a switch that freezes the balls.
#include "app/ValueSprite.h"
#include "rooms/Room019Counters.h"
#include "rooms/RoomProcBase.h"
#include <array>
#include <memory>
#include <vector>

class b2World;
class b2Body;

class RoomProc019 : public RoomProcBase {
public:
    static constexpr int kColourCount = Room019Counters::kColourCount;

    explicit RoomProc019(eng::Node* parent);
    ~RoomProc019() override;
    void EnterForeground() override;

    int GetBallCount(int colour) const { return counts.BallCount(colour); }
    int GetCounterValue(int i) const { return counters[i]->GetValue(); }
    bool IsFrozen() const { return frozen; }
    bool IsSwitchJoined() const { return switchJoined; }
    int GetBodyCount() const;
    // Balls whose centre lies inside the room's walls.
    int GetBallsInsideRoom() const;

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    struct Ball {
        b2Body* body;
        eng::RefPtr<SpriteUnRetina> sprite;
        int colour;
    };

    void InitWorld();
    void tickWorld(float dt);
    void AddBall(int colour);
    void Kick(b2Body* body);
    void StartDragAt(eng::Touch* touch);
    void tickStatePlay(float dt) override;

    eng::RefPtr<SpriteUnRetina> leftHalf;
    eng::RefPtr<SpriteUnRetina> rightHalf;
    SpriteUnRetina* dragged = nullptr;
    std::array<std::unique_ptr<ValueSprite>, kColourCount> counters;
    std::unique_ptr<b2World> world;
    b2Body* wallBody = nullptr;
    std::vector<Ball> balls;
    eng::Vec2 previousTouchPoint;
    Room019Counters counts;
    bool switchJoined = false;
    bool frozen = false;
    float kickTimer = 0;
};

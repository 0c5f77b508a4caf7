#pragma once
// Room 13: six tiles on the wall, three of them loose. Wiggled three times, a loose tile falls to the
// floor and fades away; when three have gone the door appears. The tiles that stayed tell the digits
// the three counters must show before the door opens.
#include "app/ValueSprite.h"
#include "rooms/Room013Combination.h"
#include "rooms/RoomProcBase.h"
#include <array>
#include <memory>

class b2World;
class b2Body;

// The falling tiles' physics: a world with a floor line, a ceiling and the screen's sides, one body per
// loose tile. Bodies are keyed by tile index; one that leaves the screen is destroyed at once.
class RoomProc013World {
public:
    static constexpr int kTileCount = 6;

    RoomProc013World();
    ~RoomProc013World();
    RoomProc013World(const RoomProc013World&) = delete;
    RoomProc013World& operator=(const RoomProc013World&) = delete;

    void InitWorld();
    // A loose tile's body at a point in engine coordinates.
    void AddTile(int tile, const eng::Vec2& glPoint);
    // One step of dt; bodies that left the screen are destroyed.
    void Step(float dt);
    // The tile's body left the screen and was destroyed.
    bool WasLost(int tile) const { return tile >= 0 && tile < kTileCount && lost[tile]; }
    bool HasBody(int tile) const { return tile >= 0 && tile < kTileCount && bodies[tile] != nullptr; }
    // The tile body's centre in engine coordinates.
    eng::Vec2 GetTilePosition(int tile) const;
    int BodyCount() const;

private:
    void DestroyBodiesOffScreen();

    std::unique_ptr<b2World> world;
    b2Body* wallsBody = nullptr;
    std::array<b2Body*, kTileCount> bodies{};
    std::array<bool, kTileCount> lost{};
};

class RoomProc013 : public RoomProcBase {
public:
    static constexpr int kCounterCount = Room013Combination::kCounterCount;

    explicit RoomProc013(eng::Node* parent);
    ~RoomProc013() override;

    const RoomProc013World& GetWorld() const { return world; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet&) override {}

private:
    enum SubState { kSubIdle = 0, kSubInitShowDoor = 1, kSubShowDoor = 2, kSubWaitOpenDoor = 3 };

    void InitWorld();
    void tickWorld(float dt);
    void DropParts(int tile);
    void PanelShakeEnd(int tile);
    bool IsEnableOpenDoor() const;
    void tickStatePlay(float dt) override;
    void tickStatePlaySubIdle(float dt);
    void tickStatePlaySubInitShowDoor();
    void tickStatePlaySubShowDoor(float dt);
    void tickStatePlaySubWaitOpenDoor(float dt);
    void OpenTheDoor();

    std::array<std::unique_ptr<ValueSprite>, kCounterCount> counters;
    std::array<eng::RefPtr<SpriteUnRetina>, RoomProc013World::kTileCount> tiles;
    eng::RefPtr<SpriteUnRetina> doorEffect;
    RoomProc013World world;
    Room013Combination combination;
    int doorOpened = 0;
    int subState = kSubIdle;
    int effectFrame = 0;
};

/*
 * Runs a room where wall tiles are shaken loose, fall as physics bodies and so reveal a door
 * locked by counters. Touches turn counters or start tile shakes; the end of a shake may give the
 * tile a body, and the idle tick steps the physics, moves the sprites after their bodies and
 * counts the tiles that are gone. With enough gone, subState goes one way through showing the door
 * to waiting for it to open. Sprite opacity is the shared record of a tile's presence: touches,
 * the count and the door test read it.
 */
#include "rooms/RoomProc013.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Random.h"
#include "rooms/RoomPhysics.h"

#include "engine/action/Action.h"
#include <box2d/box2d.h>
#include <cmath>

namespace {
using room_physics::kPointsPerMetre;

// The digit 0 of the strip of ten digits (ValueSprite cuts the others beside it).
constexpr eng::Rect kCounterDigit0{
    art::game_dot::room13_digits.origin.x, art::game_dot::room13_digits.origin.y,
    art::game_dot::room13_digits.size.width / 10, art::game_dot::room13_digits.size.height};
// 8 points either side, 24 above and below.
const eng::Rect kTileTolerance(-8, -24, 16, 48);
const eng::Rect kDoorEffect[3] = {art::game_dot::room13_door_fx0, art::game_dot::room13_door_fx1,
                                  art::game_dot::room13_door_fx2};
constexpr float kScreenWidth = 320;
constexpr float kScreenHeight = 480;

constexpr eng::Rect kTilePictures[6] = {art::game_dot::room13_tile0, art::game_dot::room13_tile1,
                                        art::game_dot::room13_tile2, art::game_dot::room13_tile3,
                                        art::game_dot::room13_tile4, art::game_dot::room13_tile5};
eng::Vec2 TileUI(int t) {
    return eng::Vec2(float(49 + 44 * t), 209);
}

} // namespace

// ---- physics

RoomProc013World::RoomProc013World() = default;

// Defined here, where b2World is a complete type, because the unique_ptr has to delete it.
RoomProc013World::~RoomProc013World() {
    // The world takes every body and fixture with it.
    world.reset();
}

void RoomProc013World::InitWorld() {
    world = std::make_unique<b2World>(b2Vec2(0, -20));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);
    // These pointers belong to the previous world, if there was one, and died with it.
    bodies.fill(nullptr);
    lost.fill(false);

    wallsBody = room_physics::AddWalls(*world, {352, 0, 0, kScreenWidth});
}

// Does nothing before InitWorld, for an index outside 0 to 5, or when the tile already has a body,
// so a live body's pointer is not overwritten.
void RoomProc013World::AddTile(int tile, const eng::Vec2& glPoint) {
    if (!world || tile < 0 || tile >= kTileCount || bodies[tile]) return;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(glPoint.x / kPointsPerMetre, glPoint.y / kPointsPerMetre);
    // The tile's number, not its sprite's address: the room looks the sprite up itself.
    def.userData.pointer = uintptr_t(tile + 1);
    b2Body* body = world->CreateBody(&def);

    b2PolygonShape box;
    box.SetAsBox(0.3125f, 0.3125f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 0.25f;
    fixture.restitution = 0.2f;
    fixture.density = 10;
    fixture.isSensor = false;
    fixture.filter.categoryBits = 1;
    fixture.filter.maskBits = 0xFFFF;
    body->CreateFixture(&fixture);
    bodies[tile] = body;
}

// Bodies are destroyed after the step has returned, since Box2D does not allow DestroyBody while
// the world is stepping.
void RoomProc013World::Step(float dt) {
    if (!world) return;
    room_physics::Step(*world, dt);
    DestroyBodiesOffScreen();
}

void RoomProc013World::DestroyBodiesOffScreen() {
    for (int t = 0; t < kTileCount; ++t) {
        if (!bodies[t]) continue;
        const b2Vec2 p = bodies[t]->GetPosition();
        const float x = p.x * kPointsPerMetre, y = p.y * kPointsPerMetre;
        // The test is on the body's centre, and the edges count as on screen. A NaN or infinite
        // position counts as off screen, so such a body is removed too.
        const bool onScreen = std::isfinite(x) && std::isfinite(y) && x >= 0 && x <= kScreenWidth && y >= 0 &&
                              y <= kScreenHeight;
        if (onScreen) continue;
        world->DestroyBody(bodies[t]);
        bodies[t] = nullptr;
        // Tells tickWorld a tile that left the screen from one still on the wall, as neither has a
        // body.
        lost[t] = true;
    }
}

eng::Vec2 RoomProc013World::GetTilePosition(int tile) const {
    if (!HasBody(tile)) return {};
    const b2Vec2 p = bodies[tile]->GetPosition();
    return eng::Vec2(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
}

int RoomProc013World::BodyCount() const {
    return world ? world->GetBodyCount() : 0;
}

// ---- the room

RoomProc013::RoomProc013(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

RoomProc013::~RoomProc013() {
    // The shake's callbacks hold a pointer to this room, so they are stopped before it goes.
    for (auto& tile : tiles)
        if (tile) tile->stopAllActions();
    if (doorEffect) doorEffect->removeFromParentAndCleanup(true);
}

void RoomProc013::Init() {
    RoomProcBase::Init();
    InitWorld();
    AddSprite(art::game_dot::room13_background, {160, 232});
    for (int k = 0; k < kCounterCount; ++k) {
        counters[k].reset(ValueSprite::create(ValueSprite::TypeZeroFilled, batch.get(),
                                              eng::Vec2(float(88 + 72 * k), 120), 100, 1, 0, 9,
                                              kCounterDigit0, 2));
        counters[k]->SetValue(0);
    }
    for (int t = 0; t < RoomProc013World::kTileCount; ++t) {
        tiles[t] = AddSprite(kTilePictures[t], TileUI(t), 100);
    }
    combination = Room013Combination();
    // One tile of each pair stays on the wall for good.
    combination.KeepOnWall(eng::RandomBelow(100) > 49 ? 5 : 0);
    combination.KeepOnWall(eng::RandomBelow(100) > 49 ? 3 : 1);
    combination.KeepOnWall(eng::RandomBelow(100) > 49 ? 4 : 2);
    door->setVisible(false);
    door->setPosition(UIToGL(80, 334));
    player->SetPosition(UIToGL(239, 336));
    state = StatePlay;
    subState = kSubIdle;
}

void RoomProc013::InitWorld() {
    world.InitWorld();
}

// Steps the physics first, so the sprites show the positions after this step. Called from the idle
// tick alone, so the bodies stop moving once the door sequence starts.
void RoomProc013::tickWorld(float dt) {
    world.Step(dt);
    for (int t = 0; t < RoomProc013World::kTileCount; ++t) {
        SpriteUnRetina* tile = tiles[t].get();
        if (world.HasBody(t)) {
            tile->setPosition(world.GetTilePosition(t));
        } else if (world.WasLost(t) && tile->getOpacity() > 0) {
            // Its body left the screen: the tile is gone.
            tile->stopAllActions();
            tile->setOpacity(0);
        }
    }
}

bool RoomProc013::IsEnableOpenDoor() const {
    Room013Combination::Present present{};
    // A tile counts as present until its fade reaches 0.
    for (int t = 0; t < RoomProc013World::kTileCount; ++t) present[t] = tiles[t]->getOpacity() != 0;
    return Room013Combination::IsRight(combination.GetDigits(), present);
}

void RoomProc013::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    const eng::Vec2 gl = touch->getLocation();
    const eng::Vec2 ui = GLToUI(gl);

    for (int k = 0; k < kCounterCount; ++k) {
        // Each touch area is 48 points square round its counter: for k = 1 it runs from x 136 to
        // 184, centred on the counter at 88 + 72 = 160.
        const float left = float(64 + 72 * k);
        if (ui.x >= left && ui.x <= left + 48 && ui.y >= 96 && ui.y <= 144) {
            app->PlayEffectAsync(sound::object_moved, false);
            counters[k]->SetValue(combination.TurnCounter(k));
        }
    }

    for (int t = 0; t < RoomProc013World::kTileCount; ++t) {
        SpriteUnRetina* tile = tiles[t].get();
        if (!IsHit(tile, gl, kTileTolerance)) continue;
        // A shaking or falling tile has actions running and a vanished one has opacity 0, so
        // neither can be wiggled.
        if (tile->getNumberOfRunningActions() > 0 || tile->getOpacity() != 255) continue;
        auto sound = [this] { app->PlayEffectAsync(sound::ending_sparkle, false); };
        // The moves of -2, 2, 2 and -2 add up to 0 over 0.2 seconds, so the tile is back in place
        // when PanelShakeEnd runs and DropParts takes its position for the body.
        tile->runAction(eng::Sequence::create({
            eng::CallFunc::create(sound),
            eng::MoveBy::create(0.05f, eng::Vec2(-2, 0)),
            eng::MoveBy::create(0.05f, eng::Vec2(2, 0)),
            eng::CallFunc::create(sound),
            eng::MoveBy::create(0.05f, eng::Vec2(2, 0)),
            eng::MoveBy::create(0.05f, eng::Vec2(-2, 0)),
            eng::CallFunc::create([this, t] { PanelShakeEnd(t); }),
        }));
    }

    if (door->isVisible() && doorOpened == 0 && IsHit(door, gl, kDoorTolerance)) {
        if (IsEnableOpenDoor())
            OpenTheDoor();
        else
            PlayDoorSound();
    }
}

void RoomProc013::PanelShakeEnd(int tile) {
    if (combination.Wiggle(tile)) DropParts(tile);
}

void RoomProc013::DropParts(int t) {
    SpriteUnRetina* tile = tiles[t].get();
    world.AddTile(t, tile->getPosition());
    // The tile is gone 1.5 + 0.5 = 2 seconds after it comes loose. If its body leaves the screen
    // sooner, tickWorld stops this sequence and hides the tile at once.
    tile->runAction(eng::Sequence::create({eng::DelayTime::create(1.5f), eng::FadeTo::create(0.5f, 0)}));
}

void RoomProc013::OpenTheDoor() {
    // Keeps a later touch or the timer in tickStatePlaySubWaitOpenDoor from opening the door
    // again.
    doorOpened = 1;
    OpenDoor();
}

void RoomProc013::tickStatePlay(float dt) {
    switch (subState) {
    case kSubIdle:
        tickStatePlaySubIdle(dt);
        break;
    case kSubInitShowDoor:
        tickStatePlaySubInitShowDoor();
        break;
    case kSubShowDoor:
        tickStatePlaySubShowDoor(dt);
        break;
    case kSubWaitOpenDoor:
        tickStatePlaySubWaitOpenDoor(dt);
        break;
    default:
        break;
    }
}

void RoomProc013::tickStatePlaySubIdle(float dt) {
    tickWorld(dt);
    int gone = 0;
    for (const auto& tile : tiles) gone += tile->getOpacity() == 0;
    if (Room013Combination::IsDoorShown(gone)) subState = kSubInitShowDoor;
}

void RoomProc013::tickStatePlaySubInitShowDoor() {
    app->PlayEffectAsync(sound::magic_door, false);
    doorEffect = AddSprite(kDoorEffect[0], GLToUI(door->getPosition()), 10);
    effectFrame = 0;
    clearDelay = 0;
    door->setOpacity(0);
    door->setVisible(true);
    SpriteUnRetina* d = door.get();
    door->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.1f), eng::CallFunc::create([d] { d->setOpacity(255); })}));
    subState = kSubShowDoor;
}

void RoomProc013::tickStatePlaySubShowDoor(float dt) {
    // Shows pictures 0, 1 and 2 for at least 0.1 seconds each. The timer restarts from 0 without
    // carrying the excess over, so a long frame lengthens the effect and skips no picture.
    clearDelay += dt;
    if (clearDelay < 0.1f) return;
    clearDelay = 0;
    ++effectFrame;
    if (effectFrame < 3) {
        doorEffect->setTextureRect(kDoorEffect[effectFrame]);
        return;
    }
    // From here clearDelay counts down. With the counters already right it starts at 1, so the
    // door opens by itself about a second later; otherwise it stays 0 and the door waits for a
    // touch.
    if (IsEnableOpenDoor()) clearDelay = 1;
    doorEffect->removeFromParentAndCleanup(true);
    doorEffect = nullptr;
    subState = kSubWaitOpenDoor;
}

void RoomProc013::tickStatePlaySubWaitOpenDoor(float dt) {
    if (clearDelay <= 0) return;
    clearDelay -= dt;
    if (clearDelay < 0 && doorOpened == 0) {
        clearDelay = 0;
        OpenTheDoor();
    }
}

/*
 * Runs a counting puzzle in which Box2D moves the balls and the sprites copy their positions. Init
 * builds the world first, then draws a number of balls for each colour and stores it in counts,
 * against which the player's counters are compared. Touches turn the counters, drag the two switch
 * halves together and, once they have met, toggle the freeze. The tick steps the world unless it
 * is frozen and checks the counters about once a second, opening the door when they are right.
 */
#include "rooms/RoomProc019.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Random.h"
#include "rooms/RoomPhysics.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>

namespace {
// The digit 0 of the strip of ten digits (ValueSprite cuts the others beside it).
constexpr eng::Rect kCounterDigit0{
    art::game_dot::room13_digits.origin.x, art::game_dot::room13_digits.origin.y,
    art::game_dot::room13_digits.size.width / 10, art::game_dot::room13_digits.size.height};
// 8 points wider on the left, right and bottom, 16 on the top.
const eng::Rect kSwitchTolerance(-8, -8, 16, 24);
// Box2D works in metres: 7.5 points at 32 points per metre give 0.234375.
constexpr float kBallRadius = 0.234375f; // 7.5 points
constexpr int kBallZ = 50;

constexpr eng::Rect kBallPictures[3] = {art::game_dot::room19_ball_red, art::game_dot::room19_ball_blue,
                                        art::game_dot::room19_ball_yellow};

using room_physics::kPointsPerMetre;
using room_physics::UIToWorld;
} // namespace

RoomProc019::RoomProc019(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

RoomProc019::~RoomProc019() {
    // The world takes every body and fixture with it.
    balls.clear();
    // The balls hold plain pointers to bodies the world owns, so the list is emptied before the
    // world goes.
    world.reset();
    for (auto& counter : counters) counter.reset();
}

void RoomProc019::Init() {
    RoomProcBase::Init();
    // Has to come before the balls are added, since AddBall creates bodies in this world.
    InitWorld();
    AddSprite(art::game_dot::room19_background, {160, 232});
    leftHalf = AddSprite(art::game_dot::room19_switch_left, {24, 384});
    rightHalf = AddSprite(art::game_dot::room19_switch_right, {296, 384});
    for (int i = 0; i < kColourCount; ++i) {
        counters[i].reset(ValueSprite::create(ValueSprite::TypeZeroFilled, batch.get(),
                                              eng::Vec2(float(88 + 72 * i), 120), 100, 1, 0, 9,
                                              kCounterDigit0, 2));
        counters[i]->SetValue(0);
    }
    door->setPosition(UIToGL(80, 334));
    player->SetPosition(UIToGL(239, 336));
    counts = Room019Counters();
    for (int k = 0; k < kColourCount; ++k) {
        counts.SetBallCount(k, Room019Counters::BallCountFor(eng::RandomUnitFloat()));
        for (int n = 0; n < counts.BallCount(k); ++n) AddBall(k);
    }
    state = StatePlay;
}

void RoomProc019::InitWorld() {
    world = std::make_unique<b2World>(b2Vec2(0, 0));
    world->SetAllowSleeping(true);
    // Continuous collision keeps a fast ball from passing through a thin wall between two steps.
    world->SetContinuousPhysics(true);

    // The four numbers are the same limits GetBallsInsideRoom tests against.
    wallBody = room_physics::AddWalls(*world, {352, 48, 16, 304});
    // The three boxes the counters sit on.
    for (int i = 0; i < kColourCount; ++i)
        room_physics::AddStaticBox(*world, float(88 + 72 * i), 120, 0.75f, 0.75f);
}

// Replaces the velocity rather than adding to it. Both parts start at 10 metres per second and
// grow by a random share of 10 more, so a kick sends the ball up and to the right.
void RoomProc019::Kick(b2Body* body) {
    const float vx = 10 + 10 * eng::RandomUnitFloat();
    const float vy = 10 + 10 * eng::RandomUnitFloat();
    body->SetLinearVelocity(b2Vec2(vx, vy));
}

void RoomProc019::AddBall(int colour) {
    // Under the counters (z 100), so a ball flying past never hides a digit.
    SpriteUnRetina* sprite = AddSprite(kBallPictures[colour], {160, 232}, kBallZ);
    // Massless, frictionless and perfectly elastic: the balls bounce about for good.
    b2Body* body = room_physics::AddBall(*world, 160, 232, kBallRadius, {0, 0, 1});
    Kick(body);
    balls.push_back({body, sprite, colour});
}

int RoomProc019::GetBodyCount() const {
    return world ? world->GetBodyCount() : 0;
}

int RoomProc019::GetBallsInsideRoom() const {
    int inside = 0;
    for (const Ball& ball : balls) {
        const eng::Vec2 ui = GLToUI(ball.sprite->getPosition());
        if (ui.x > 16 && ui.x < 304 && ui.y > 48 && ui.y < 352) ++inside;
    }
    return inside;
}

void RoomProc019::tickWorld(float dt) {
    room_physics::Step(*world, dt);
    for (size_t i = 0; i < balls.size(); ++i) {
        const b2Vec2 p = balls[i].body->GetPosition();
        const eng::Vec2 gl(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
        // The test uses the whole 320 by 480 screen, not the room's walls, so a ball slightly past
        // a wall is kept. A position that isn't a finite number counts as lost.
        const bool onScreen = std::isfinite(gl.x) && std::isfinite(gl.y) && gl.x >= 0 && gl.x <= 320 &&
                              gl.y >= 0 && gl.y <= 480;
        if (onScreen) {
            balls[i].sprite->setPosition(gl);
            continue;
        }
        // A ball that got out is destroyed; a new one of its colour starts in the middle, so the
        // number to count stays true.
        const int colour = balls[i].colour;
        // The colour was copied above because erase destroys the entry it came from.
        balls[i].sprite->removeFromParentAndCleanup(true);
        world->DestroyBody(balls[i].body);
        balls.erase(balls.begin() + long(i));
        // Erasing moves the next ball into this index, so the index steps back to visit it. At
        // index 0 the unsigned value wraps round and the loop's increment brings it back to 0. The
        // replacement joins at the end and is handled in the same pass.
        --i;
        AddBall(colour);
    }
    if (kickTimer > 0) {
        kickTimer -= dt;
        if (kickTimer <= 0) {
            kickTimer = 0;
            for (Ball& ball : balls) Kick(ball.body);
        }
    }
}

void RoomProc019::EnterForeground() {
    // Gives the balls a new kick after 1.5 seconds of running physics; the countdown is in
    // tickWorld, so it stands still while the balls are frozen.
    kickTimer = 1.5f;
}

void RoomProc019::tickStatePlay(float dt) {
    if (!frozen) tickWorld(dt);
    clearDelay -= dt;
    if (clearDelay >= 0) return;
    // Turning a counter also sets this back to one second, so a right digit that is merely passed
    // on the way to another doesn't open the door. The check goes on while the balls are frozen.
    clearDelay = 1;
    if (!counts.IsRight()) return;
    OpenDoor();
}

// Called for new touches and for moves, so a finger sliding onto a half picks it up too. It does
// nothing once the halves have joined or while one is held. The previous point is set to the
// current one, so the pick-up itself moves nothing.
void RoomProc019::StartDragAt(eng::Touch* touch) {
    if (switchJoined || dragged) return;
    const eng::Vec2 p = touch->getLocation();
    if (IsHit(leftHalf, p)) dragged = leftHalf.get();
    if (IsHit(rightHalf, p)) dragged = rightHalf.get();
    if (!dragged) return;
    trackedTouch = touch;
    previousTouchPoint = touch->getLocationInView();
}

void RoomProc019::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    eng::Touch* touch = touches.front();
    const eng::Vec2 p = touch->getLocation();
    const eng::Vec2 ui = touch->getLocationInView();
    StartDragAt(touch);
    if (switchJoined && (IsHit(leftHalf, p, kSwitchTolerance) || IsHit(rightHalf, p, kSwitchTolerance))) {
        app->PlayEffectAsync(sound::slot_selected, false);
        frozen = !frozen;
    }
    for (int i = 0; i < kColourCount; ++i) {
        // The touch area is 48 points square around the counter's centre: for i = 1 the centre is
        // x 160 and the area runs from 136 to 184.
        const float left = float(64 + 72 * i);
        if (ui.x >= left && ui.x <= left + 48 && ui.y >= 96 && ui.y <= 144) {
            app->PlayEffectAsync(sound::object_moved, false);
            counters[i]->SetValue(counts.TurnCounter(i));
            clearDelay = 1;
        }
    }
    if (IsHit(door, p, kDoorTolerance)) PlayDoorSound();
}

void RoomProc019::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    // While a half is dragged only its finger moves it.
    eng::Touch* touch = dragged ? GetTouch(touches, false) : touches.front();
    if (!touch) return;
    StartDragAt(touch);
    const eng::Vec2 ui = touch->getLocationInView();
    const float dx = ui.x - previousTouchPoint.x;
    if (dragged == leftHalf.get()) {
        const eng::Vec2 a = UIToRoom(GLToUI(leftHalf->getPosition()));
        // Positions here are room coordinates. The left half travels between 8 and 136, the right
        // one between 152 and 280. A half that reaches its inner end snaps there, plays the sound
        // once and fails this test from then on, so it can't be pulled back.
        if (a.x < 136) {
            float x = a.x + dx;
            if (x <= 8) x = 8;
            if (x >= 136) {
                x = 136;
                app->PlayEffectAsync(sound::ending_sparkle, false);
            }
            leftHalf->setPosition(UIToGL(RoomToUI({x, a.y})));
        }
    } else if (dragged == rightHalf.get()) {
        const eng::Vec2 a = UIToRoom(GLToUI(rightHalf->getPosition()));
        if (a.x > 152) {
            float x = a.x + dx;
            if (x <= 152) {
                x = 152;
                app->PlayEffectAsync(sound::ending_sparkle, false);
            }
            if (x >= 280) x = 280;
            rightHalf->setPosition(UIToGL(RoomToUI({x, a.y})));
        }
    }
    if (Room019Counters::IsSwitchJoined(GLToUI(leftHalf->getPosition()).x,
                                        GLToUI(rightHalf->getPosition()).x))
        switchJoined = true;
    previousTouchPoint = ui;
}

void RoomProc019::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (!dragged) return;
    // Lifting some other finger must not drop the half being dragged.
    if (trackedTouch && !GetTouch(touches, false)) return;
    dragged = nullptr;
}

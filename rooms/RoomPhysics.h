#pragma once
// What the physics rooms share: a Box2D world at 32 points to the metre, stepped once per frame with 8
// velocity and 1 position iterations. World y grows upwards, as the engine's GL points do.
#include <box2d/box2d.h>

#include <algorithm>
#include <cstdint>

namespace room_physics {

constexpr float kPointsPerMetre = 32;
// A hitch is stepped as this much at most, so bodies never jump through a wall or out of a tray.
constexpr float kLongestStep = 1.0f / 30;

// A UI point of the 320 x 480 screen (y down) in world metres.
inline b2Vec2 UIToWorld(float x, float y) {
    return b2Vec2(x / kPointsPerMetre, (480 - y) / kPointsPerMetre);
}

// The material of a body's fixture, as each room gives it.
struct Material {
    float density, friction, restitution;
};

// A dynamic ball of radius metres centred at the UI point (x, y).
inline b2Body* AddBall(b2World& world, float x, float y, float radius, const Material& material) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = UIToWorld(x, y);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = material.density;
    fixture.friction = material.friction;
    fixture.restitution = material.restitution;
    body->CreateFixture(&fixture);
    return body;
}

// A static body at the UI point (x, y) holding one box of the given half extents in metres; density 0,
// Box2D's default friction (0.2) and no restitution.
inline b2Body* AddStaticBox(b2World& world, float x, float y, float halfWidth, float halfHeight) {
    b2BodyDef def;
    def.position = UIToWorld(x, y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(halfWidth, halfHeight);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 0.2f;
    fixture.restitution = 0;
    fixture.density = 0;
    body->CreateFixture(&fixture);
    return body;
}

// The tag of the floor's fixture (its user data), so a room can tell a landing on the floor apart.
constexpr uintptr_t kFloorTag = 3;

// Where a room's four walls stand, in UI points: lines as wide and as high as the screen.
struct Walls {
    float floorY, ceilingY, leftX, rightX;
};

// The walls as zero-thickness boxes on one static body at the screen's centre, created in this order:
// the floor (tagged kFloorTag), the ceiling, the left and the right wall.
inline b2Body* AddWalls(b2World& world, const Walls& walls) {
    b2BodyDef def;
    def.position = UIToWorld(160, 240);
    b2Body* body = world.CreateBody(&def);
    const float halfWidth = 160 / kPointsPerMetre, halfHeight = 240 / kPointsPerMetre;
    b2PolygonShape line;
    b2FixtureDef floor;
    line.SetAsBox(halfWidth, 0, b2Vec2(0, (240 - walls.floorY) / kPointsPerMetre), 0);
    floor.shape = &line;
    floor.density = 0;
    floor.userData.pointer = kFloorTag;
    body->CreateFixture(&floor);
    line.SetAsBox(halfWidth, 0, b2Vec2(0, (240 - walls.ceilingY) / kPointsPerMetre), 0);
    body->CreateFixture(&line, 0);
    line.SetAsBox(0, halfHeight, b2Vec2((walls.leftX - 160) / kPointsPerMetre, 0), 0);
    body->CreateFixture(&line, 0);
    line.SetAsBox(0, halfHeight, b2Vec2((walls.rightX - 160) / kPointsPerMetre, 0), 0);
    body->CreateFixture(&line, 0);
    return body;
}

// One frame of dt seconds; nothing for a frame without time.
inline void Step(b2World& world, float dt) {
    if (dt > 0) world.Step(std::min(dt, kLongestStep), 8, 1);
}

} // namespace room_physics

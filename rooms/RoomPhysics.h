#pragma once
// What the physics rooms share: a Box2D world at 32 points to the metre, stepped once per frame with 8
// velocity and 1 position iterations. World y grows upwards, as the engine's GL points do.
#include <box2d/box2d.h>

#include <algorithm>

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

// One frame of dt seconds; nothing for a frame without time.
inline void Step(b2World& world, float dt) {
    if (dt > 0) world.Step(std::min(dt, kLongestStep), 8, 1);
}

} // namespace room_physics

// Room 13's physics: tiles fall onto the floor line, stay between the screen's sides, and a body that
// leaves the screen (a long frame, a lost step) is destroyed at once.
#include "rooms/RoomProc013.h"

#include <gtest/gtest.h>
#include <limits>

namespace {
constexpr float kFrame = 1.0f / 60;
// The floor line lies 128 points above the screen's bottom; a tile's body is 20 points square.
constexpr float kRestingY = 128 + 10;

void RunFor(RoomProc013World& world, float seconds, float dt = kFrame) {
    for (float t = 0; t < seconds; t += dt) world.Step(dt);
}

TEST(Room013World, ATileFallsOntoTheFloorLineAndRests) {
    RoomProc013World world;
    world.InitWorld();
    EXPECT_EQ(world.BodyCount(), 1); // the walls
    for (int t = 0; t < 6; ++t) world.AddTile(t, eng::Vec2(float(49 + 44 * t), 480 - 209));
    EXPECT_EQ(world.BodyCount(), 7);
    RunFor(world, 3);
    for (int t = 0; t < 6; ++t) {
        ASSERT_TRUE(world.HasBody(t)) << t;
        const eng::Vec2 p = world.GetTilePosition(t);
        EXPECT_NEAR(p.y, kRestingY, 1.0f) << t;
        EXPECT_NEAR(p.x, float(49 + 44 * t), 2.0f) << t;
    }
}

TEST(Room013World, TilesStayBetweenTheScreensSides) {
    RoomProc013World world;
    world.InitWorld();
    // Stacked at the very edges, they are pushed back inside by the side walls.
    world.AddTile(0, eng::Vec2(4, 300));
    world.AddTile(1, eng::Vec2(316, 300));
    world.AddTile(2, eng::Vec2(4, 330));
    RunFor(world, 3);
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(world.HasBody(t)) << t;
        const eng::Vec2 p = world.GetTilePosition(t);
        EXPECT_GE(p.x, 10 - 1.0f) << t;
        EXPECT_LE(p.x, 310 + 1.0f) << t;
        EXPECT_GE(p.y, kRestingY - 1.0f) << t;
    }
}

TEST(Room013World, LongFramesNeverCarryATileThroughTheFloorOrOffScreen) {
    for (float dt : {0.5f, 2.0f, 30.0f}) {
        RoomProc013World world;
        world.InitWorld();
        for (int t = 0; t < 6; ++t) world.AddTile(t, eng::Vec2(float(49 + 44 * t), 271));
        for (int i = 0; i < 5; ++i) world.Step(dt);
        for (int t = 0; t < 6; ++t) {
            if (!world.HasBody(t)) {
                EXPECT_TRUE(world.WasLost(t)) << "dt " << dt << " tile " << t;
                continue;
            }
            const eng::Vec2 p = world.GetTilePosition(t);
            EXPECT_GE(p.y, kRestingY - 2.0f) << "dt " << dt << " tile " << t;
            EXPECT_LE(p.y, 480.0f) << "dt " << dt << " tile " << t;
        }
    }
}

TEST(Room013World, ABodyOffTheScreenIsDestroyedAndCounted) {
    RoomProc013World world;
    world.InitWorld();
    world.AddTile(0, eng::Vec2(160, 600)); // above the ceiling
    world.AddTile(1, eng::Vec2(-50, 300)); // beyond the left wall
    world.AddTile(2, eng::Vec2(160, 300));
    world.Step(kFrame);
    EXPECT_FALSE(world.HasBody(0));
    EXPECT_TRUE(world.WasLost(0));
    EXPECT_FALSE(world.HasBody(1));
    EXPECT_TRUE(world.WasLost(1));
    EXPECT_TRUE(world.HasBody(2));
    EXPECT_FALSE(world.WasLost(2));
    EXPECT_EQ(world.BodyCount(), 2);
    // A frame of no time, or a broken one, steps nothing.
    const eng::Vec2 before = world.GetTilePosition(2);
    world.Step(0);
    world.Step(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(world.GetTilePosition(2).y, before.y);
}

TEST(Room013World, ATileComesLooseOnlyOnceAndOnlyInAWorld) {
    RoomProc013World idle;
    idle.AddTile(0, eng::Vec2(160, 300)); // no world yet: nothing made, nothing stepped
    idle.Step(kFrame);
    EXPECT_FALSE(idle.HasBody(0));
    EXPECT_EQ(idle.BodyCount(), 0);

    RoomProc013World world;
    world.InitWorld();
    world.AddTile(3, eng::Vec2(160, 300));
    world.AddTile(3, eng::Vec2(100, 300));
    world.AddTile(6, eng::Vec2(100, 300));
    world.AddTile(-1, eng::Vec2(100, 300));
    EXPECT_EQ(world.BodyCount(), 2);
    EXPECT_EQ(world.GetTilePosition(3).x, 160);
}
} // namespace

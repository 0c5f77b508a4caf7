// Room 14's pictures: the room with the player and the door painted in, and the lone figure, composed
// from atlas pieces with their fully transparent pixels skipped.
#include "rooms/RoomProc014.h"

#include <gtest/gtest.h>

namespace {
const eng::Color4B kWall{10, 20, 30, 255};
const eng::Color4B kFigureInk{200, 0, 0, 255};
const eng::Color4B kFigureHalf{0, 200, 0, 128};
const eng::Color4B kDoorWood{90, 60, 30, 255};
const eng::Color4B kEmpty{0, 0, 0, 0};

// A stand-in atlas: the background, the figure cut with transparent holes and a half-transparent
// pixel, and the closed door with one hole, at their places in the room atlas.
eng::RefPtr<Texture2DMutable> FixtureAtlas() {
    eng::RefPtr<Texture2DMutable> atlas = eng::autoreleased(new Texture2DMutable(1));
    EXPECT_TRUE(atlas->initRect(eng::Size(1024, 1024)));
    for (int y = 0; y < 184; ++y)
        for (int x = 0; x < 144; ++x)
            atlas->setPixelAt(eng::Vec2(float(616 + x), float(440 + y)), kWall, true);
    // Figure (42, 8, 11, 16): ink on even columns, empty on odd ones, one half-transparent pixel.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 11; x += 2)
            atlas->setPixelAt(eng::Vec2(float(42 + x), float(8 + y)), kFigureInk, true);
    atlas->setPixelAt(eng::Vec2(43, 8), kFigureHalf, true);
    // Door (8, 28, 16, 20): wood with one hole in its middle.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 16; ++x)
            atlas->setPixelAt(eng::Vec2(float(8 + x), float(28 + y)), kDoorWood, true);
    atlas->setPixelAt(eng::Vec2(16, 38), kEmpty, true);
    // Ink just outside the cuts must not leak in.
    atlas->setPixelAt(eng::Vec2(41, 8), kFigureInk, true);
    atlas->setPixelAt(eng::Vec2(24, 28), kDoorWood, true);
    return atlas;
}

eng::RefPtr<Texture2DMutable> EmptyPicture() {
    eng::RefPtr<Texture2DMutable> p = eng::autoreleased(new Texture2DMutable(1));
    EXPECT_TRUE(p->initRect(eng::Size(144, 184)));
    return p;
}

struct PixelCase {
    int x, y;
    eng::Color4B expected;
    const char* what;
};

void ExpectPixels(const Texture2DMutable& picture, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases) {
        const eng::Color4B got = picture.pixelAt(eng::Vec2(float(c.x), float(c.y)), true);
        EXPECT_TRUE(got == c.expected) << c.what << " at " << c.x << "," << c.y << ": got " << int(got.r)
                                       << "," << int(got.g) << "," << int(got.b) << "," << int(got.a);
    }
}

TEST(Room014Pictures, TheRoomPictureHasTheFigureAndTheDoorOverTheBackground) {
    eng::RefPtr<Texture2DMutable> atlas = FixtureAtlas();
    eng::RefPtr<Texture2DMutable> room = EmptyPicture();
    RoomProc014::ComposeRoomPicture(*atlas, *room);
    ExpectPixels(*room, {
                            {0, 0, kWall, "background corner"},
                            {143, 183, kWall, "background far corner"},
                            {61, 80, kFigureInk, "figure's first column"},
                            {62, 81, kWall, "figure's hole shows the wall"},
                            {62, 80, kFigureHalf, "half-transparent figure pixel is copied as it is"},
                            {71, 95, kFigureInk, "figure's last column, last row"},
                            {60, 80, kWall, "left of the figure"},
                            {61, 96, kWall, "below the figure"},
                            {112, 77, kDoorWood, "door's top-left"},
                            {127, 96, kDoorWood, "door's bottom-right"},
                            {120, 87, kWall, "door's hole shows the wall"},
                            {128, 77, kWall, "right of the door"},
                            {112, 97, kWall, "below the door"},
                        });
}

TEST(Room014Pictures, TheFigurePictureIsEmptyButForTheFigure) {
    eng::RefPtr<Texture2DMutable> atlas = FixtureAtlas();
    eng::RefPtr<Texture2DMutable> figure = EmptyPicture();
    RoomProc014::ComposeFigurePicture(*atlas, *figure);
    int inked = 0;
    for (int y = 0; y < 184; ++y)
        for (int x = 0; x < 144; ++x) {
            const eng::Color4B c = figure->pixelAt(eng::Vec2(float(x), float(y)), true);
            if (c == kEmpty) continue;
            ++inked;
            EXPECT_TRUE(x >= 58 && x < 69 && y >= 140 && y < 156) << x << "," << y;
        }
    // Six inked columns of 16 rows, and the half-transparent pixel.
    EXPECT_EQ(inked, 6 * 16 + 1);
    ExpectPixels(*figure, {{58, 140, kFigureInk, "figure's corner"}, {59, 140, kFigureHalf, "half pixel"}});
}

TEST(Room014Pictures, TheRealAtlasPaintsAFigureAndADoorIntoTheRoom) {
    // With the generated art: every pixel of the composed room is opaque (the background is), and the
    // painted regions differ from the bare background where the figure and door are drawn.
    eng::RefPtr<Texture2DMutable> atlas = eng::autoreleased(new Texture2DMutable(1));
    ASSERT_TRUE(atlas->initWidhTextureFile(std::string(MG_TEST_ASSET_DIR) + "/game_dot.png"));
    eng::RefPtr<Texture2DMutable> room = EmptyPicture();
    RoomProc014::ComposeRoomPicture(*atlas, *room);
    int changedInFigure = 0, changedInDoor = 0;
    for (int y = 0; y < 184; ++y)
        for (int x = 0; x < 144; ++x) {
            const eng::Color4B c = room->pixelAt(eng::Vec2(float(x), float(y)), true);
            EXPECT_EQ(c.a, 255) << x << "," << y;
            const eng::Color4B bare = atlas->pixelAt(eng::Vec2(float(616 + x), float(440 + y)), true);
            if (c == bare) continue;
            const bool inFigure = x >= 61 && x < 72 && y >= 80 && y < 96;
            const bool inDoor = x >= 112 && x < 128 && y >= 77 && y < 97;
            EXPECT_TRUE(inFigure || inDoor) << x << "," << y;
            changedInFigure += inFigure;
            changedInDoor += inDoor;
        }
    EXPECT_GT(changedInFigure, 40);
    EXPECT_GT(changedInDoor, 100);
}
} // namespace

/*
 * Covers the room with two pictures and rescales them by pinching until the door can be touched.
 * Init paints the pictures from the atlas and hangs them above the real door and player, which
 * stand ready underneath. The touch handlers keep a list of fingers and feed the gap between two
 * of them to zoom, which supplies both scales and decides whether a touch on the door counts.
 */
#include "rooms/RoomProc014.h"

#include "assetgen/ArtRects.h"
#include <algorithm>

namespace {
constexpr eng::Rect kFigure = CharInfoPlayer::Figure(art::game_dot::player_front);
const eng::Size kPictureSize(144, 184);
const eng::Color4B kEmpty{0, 0, 0, 0};

// Returns null when the picture cannot be set up; Init then creates neither view, which is why
// other methods test the views for null.
eng::RefPtr<Texture2DMutable> MakeEmptyPicture() {
    eng::RefPtr<Texture2DMutable> picture = eng::autoreleased(new Texture2DMutable(1));
    if (!picture->initRect(kPictureSize)) return nullptr;
    return picture;
}
} // namespace

RoomProc014::RoomProc014(eng::Node* parent) : RoomProcBase(parent, CharInfoPlayer::kRight) {
    Init();
}

RoomProc014::~RoomProc014() {
    // Undoes the AddUpdateNeedTexture calls while the pictures still exist. The three sprites are
    // children of parent, not of batch, and are removed here too.
    if (roomPicture) DeleteUpdateNeedTexture(roomPicture.get());
    if (figurePicture) DeleteUpdateNeedTexture(figurePicture.get());
    if (zoomView) zoomView->removeFromParentAndCleanup(true);
    if (figureView) figureView->removeFromParentAndCleanup(true);
    if (hintSprite) hintSprite->removeFromParentAndCleanup(true);
    zoomView = nullptr;
    figureView = nullptr;
    roomPicture = nullptr;
    figurePicture = nullptr;
}

// The background goes first, as the other pieces are painted over it. At scale 2 the picture is
// 288 wide and starts at x 160 - 144 = 16, so the door painted at 112 begins at 16 + 2 * 112 =
// 240, beside the real door's centre at 256.
void RoomProc014::ComposeRoomPicture(const eng::Texture2D& atlas, Texture2DMutable& picture) {
    picture.Blt(&atlas, art::game_dot::room14_background, eng::Vec2(0, 0), std::nullopt, true);
    picture.Blt(&atlas, kFigure, eng::Vec2(61, 80), kEmpty, true);
    picture.Blt(&atlas, art::game_dot::door_closed, eng::Vec2(112, 77), kEmpty, true);
}

void RoomProc014::ComposeFigurePicture(const eng::Texture2D& atlas, Texture2DMutable& picture) {
    picture.Blt(&atlas, kFigure, eng::Vec2(58, 140), kEmpty, true);
}

void RoomProc014::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room14_background, {160, 232});

    // The pieces come from the room's own atlas, already loaded: a picture of its own would hold
    // megabytes more while the room lives.
    const eng::Texture2D* atlas = batch->getTexture();
    const bool atlasLoaded = atlas != nullptr;

    roomPicture = MakeEmptyPicture();
    figurePicture = MakeEmptyPicture();
    if (roomPicture && figurePicture) {
        AddUpdateNeedTexture(roomPicture.get());
        if (atlasLoaded) ComposeRoomPicture(*atlas, *roomPicture);
        roomPicture->apply();
        zoomView = eng::Sprite::createWithTexture(roomPicture.get(),
                                                  eng::Rect(0, 0, kPictureSize.width, kPictureSize.height));
        zoomView->setScale(Room014Zoom::kZoomStart);
        zoomView->setPosition(UIToGL(160, 232));
        parent->addChild(zoomView.get(), 20);

        AddUpdateNeedTexture(figurePicture.get());
        if (atlasLoaded) ComposeFigurePicture(*atlas, *figurePicture);
        figurePicture->apply();
        figureView = eng::Sprite::createWithTexture(figurePicture.get(),
                                                    eng::Rect(0, 0, kPictureSize.width, kPictureSize.height));
        figureView->setScale(Room014Zoom::kFigureMax);
        figureView->setPosition(UIToGL(160, 232));
        parent->addChild(figureView.get(), 20);
    }

    // Over the magnified picture, in the floor's corner; it takes no touches.
    SpriteUnRetina* hint =
        SpriteUnRetina::createWithTexture(batch->getTexture(), art::game_dot::room14_pinch_hint);
    hint->setScale(2);
    hint->setPosition(UIToGL(268, 396));
    parent->addChild(hint, 21);
    hintSprite = hint;

    door->setPosition(UIToGL(256, 222));
    player->SetPosition(UIToGL(149, 224));
    state = StatePlay;
}

void RoomProc014::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    // The fingers are recorded before the door is tested, because the second loop can return
    // early.
    for (eng::Touch* t : touches) {
        // A finger whose end this room never saw is replaced by the new one with its id.
        fingers.erase(std::remove_if(fingers.begin(), fingers.end(),
                                     [t](const auto& f) { return f.get() == t || f->getId() == t->getId(); }),
                      fingers.end());
        fingers.emplace_back(t);
    }
    for (eng::Touch* t : touches) {
        if (!IsHit(door, t->getLocation(), kDoorTolerance)) continue;
        if (!zoomView || !zoom.IsDoorReachable()) return;
        // The picture lies over the real door and player, so it is hidden before the door opens.
        zoomView->setVisible(false);
        OpenDoor();
        return;
    }
}

void RoomProc014::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    // The fingers that moved first, then any finger held still: a platform that reports only the
    // moving finger still gives both locations.
    std::vector<eng::Touch*> taken;
    for (eng::Touch* t : touches) {
        if (taken.size() == 2) break;
        taken.push_back(t);
    }
    // The search keeps a moving finger from being paired with itself, which would give a gap of 0.
    // With A moving and B held, the pair is A and B; a third finger is ignored.
    for (const auto& f : fingers) {
        if (taken.size() == 2) break;
        if (std::find(taken.begin(), taken.end(), f.get()) == taken.end()) taken.push_back(f.get());
    }
    if (taken.size() != 2) return;
    // Both scales are read from the one updated zoom, so the two views stay in step.
    zoom.Pinch(RoomPinch::Gap(taken[0]->getLocation(), taken[1]->getLocation()));
    if (zoomView) zoomView->setScale(zoom.GetZoom());
    if (figureView) figureView->setScale(zoom.GetFigure());
}

void RoomProc014::ForgetFinger(const eng::Touch* touch) {
    fingers.erase(
        std::remove_if(fingers.begin(), fingers.end(), [touch](const auto& f) { return f.get() == touch; }),
        fingers.end());
}

void RoomProc014::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    for (eng::Touch* t : touches) ForgetFinger(t);
    // Runs on each lift, even when two fingers stay down.
    zoom.PinchEnded();
}

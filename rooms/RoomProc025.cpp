/*
 * Takes the room from a loose game piece to a zoomed-in screen in three sub-states. In kSubIdle
 * one tracked finger drags the piece, and letting go of it on the stand leads to
 * kSubInitGameScreen, where the next tick cuts two pictures from the atlas and lays them over the
 * room. In kSubGameScreen two fingers feed zoom, which sets the scale of both pictures, until a
 * tap on the door swaps them for the real door and player and starts the walk-out. clearDelay
 * serves twice: first for the start of the music, later for the clear sequence.
 */
#include "rooms/RoomProc025.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include <algorithm>
#include <cmath>

namespace {
// The stand and the piece as the room cuts them: the recipe's rects less their bottom row.
constexpr eng::Rect kStand{art::game_dot::room25_stand.origin.x, art::game_dot::room25_stand.origin.y, 48,
                           11};
const eng::Rect kScreenFrames[3] = {art::game_dot::room25_static0, art::game_dot::room25_static1,
                                    art::game_dot::room25_static2};
constexpr eng::Rect kGamePiece{art::game_dot::room25_game_piece.origin.x,
                               art::game_dot::room25_game_piece.origin.y, 16, 17};
// Widens the piece's touch area by 16 points on each side.
const eng::Rect kPieceTolerance(-16, -16, 32, 32);
const eng::Rect kRightWall(268, 64, 38, 288); // UI
const eng::Color4B kEmpty{0, 0, 0, 0};
} // namespace

RoomProc025::RoomProc025(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

// The walk-out fades the music to 0, so the volume goes back to 1 for whatever plays next. The two
// textures are taken off the update list while their references still hold them. The static's
// callbacks keep a bare pointer to the screen sprite, so its actions are stopped here.
RoomProc025::~RoomProc025() {
    app->StopBackgroundMusic();
    app->SetBackgroundMusicVolume(1);
    if (roomPicture) DeleteUpdateNeedTexture(roomPicture.get());
    if (screenPicture) DeleteUpdateNeedTexture(screenPicture.get());
    RemovePictureSprites();
    if (screen) screen->stopAllActions();
}

// Paint order matters: the piece starts at row 128 and reaches below row 141, where the stand
// begins, so the stand drawn last covers its foot.
void RoomProc025::ComposeRoomPicture(const eng::Texture2D& atlas, Texture2DMutable& picture) {
    picture.Blt(&atlas, art::game_dot::room25_background, {0, 0}, std::nullopt);
    picture.Blt(&atlas, art::game_dot::room25_game_piece, {64, 128}, kEmpty);
    picture.Blt(&atlas, art::game_dot::room25_stand, {48, 141}, kEmpty);
}

void RoomProc025::ComposeScreenPicture(const eng::Texture2D& atlas, Texture2DMutable& picture) {
    picture.Blt(&atlas, art::game_dot::room25_screen_world, {0, 0}, std::nullopt);
    picture.Blt(&atlas, CharInfoPlayer::Figure(art::game_dot::player_front), {83, 136}, kEmpty);
    picture.Blt(&atlas, art::game_dot::door_closed, {145, 133}, kEmpty);
}

// RoomProcBase::Init comes first because the door and the player are used below.
void RoomProc025::Init() {
    RoomProcBase::Init();
    overlay = AddSprite(art::game_dot::room25_background, {160, 232});
    stand = AddSprite(kStand, {160, 341});
    screen = AddSprite(kScreenFrames[0], {160, 232});
    // Three frames of 0.05 s make a loop of 0.15 s. The rect is captured by value, since the
    // callbacks run long after this loop has ended.
    std::vector<eng::FiniteTimeAction*> frames;
    for (const eng::Rect& rect : kScreenFrames) {
        SpriteUnRetina* s = screen.get();
        frames.push_back(eng::CallFunc::create([s, rect] { s->setTextureRect(rect); }));
        frames.push_back(eng::DelayTime::create(0.05f));
    }
    screen->runAction(eng::RepeatForever::create(eng::Sequence::create(frames)));
    gamePiece = AddSprite(kGamePiece, {240, 336});
    // The real door and player wait here unseen. With the screen's picture at scale 2 around (160,
    // 232), its door corner (145, 133) falls on x = 160 + (145 - 122) * 2 = 206, y = 232 + (133 -
    // 92) * 2 = 314, up and left of this centre.
    door->setPosition(UIToGL(222, 334));
    door->setVisible(false);
    player->SetPosition(UIToGL(93, 336));
    player->GetSprite()->setVisible(false);
    state = StatePlay;
    subState = kSubIdle;
}

// Clearing the references lets the destructor call this again after the door tap, and makes the
// game-screen touch handlers return early. The textures stay until the destructor.
void RoomProc025::RemovePictureSprites() {
    if (roomPictureSprite) roomPictureSprite->removeFromParentAndCleanup(true);
    if (screenPictureSprite) screenPictureSprite->removeFromParentAndCleanup(true);
    roomPictureSprite = nullptr;
    screenPictureSprite = nullptr;
}

// ---- touches

void RoomProc025::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    // Recorded in every sub-state, so a finger already resting when the screen comes on can still
    // be half of a pair.
    for (eng::Touch* t : touches) fingersDown.emplace_back(t);
    if (subState == kSubIdle)
        TouchesBeganStatePlaySubIdle(touches);
    else if (subState == kSubGameScreen)
        TouchesBeganStatePlaySubGameScreen(touches);
}

void RoomProc025::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    if (subState == kSubIdle)
        TouchesMovedStatePlaySubIdle(touches);
    else if (subState == kSubGameScreen)
        TouchesMovedStatePlaySubGameScreen(touches);
}

void RoomProc025::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (subState == kSubIdle)
        TouchesEndedStatePlaySubIdle(touches);
    else if (subState == kSubGameScreen)
        TouchesEndedStatePlaySubGameScreen(touches);
    for (eng::Touch* t : touches)
        fingersDown.erase(std::remove_if(fingersDown.begin(), fingersDown.end(),
                                         [t](const eng::RefPtr<eng::Touch>& f) { return f.get() == t; }),
                          fingersDown.end());
}

// Starts a drag unless one is running. The point (0, 0) stands for "no previous point": the next
// move then just records where the finger is, and the piece does not jump.
bool RoomProc025::HitsPiece(const eng::Vec2& glPoint) {
    if (dragged || !IsHit(gamePiece, glPoint, kPieceTolerance)) return false;
    dragged = gamePiece.get();
    previousTouchPoint = eng::Vec2(0, 0);
    return true;
}

void RoomProc025::TouchesBeganStatePlaySubIdle(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    if (kRightWall.containsPoint(touch->getLocationInView())) PlayDoorSound();
    HitsPiece(touch->getLocation());
}

void RoomProc025::TouchesMovedStatePlaySubIdle(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, false);
    if (!touch) return;
    // Tried on moves too, so a finger that slides onto the piece picks it up.
    HitsPiece(touch->getLocation());
    const eng::Vec2 ui = touch->getLocationInView();
    if (dragged && !(previousTouchPoint == eng::Vec2(0, 0))) {
        const eng::Vec2 d = ui - previousTouchPoint;
        // The finger's step is added to the piece's present place, not to the place where it was
        // grabbed. A move from (100, 300) to (104, 297) adds (4, -3) in room points, then
        // LimitPiece has its say. What the limit cuts off is not remembered, so the piece follows
        // again as soon as the finger turns back.
        const eng::Vec2 a = UIToRoom(GLToUI(gamePiece->getPosition()));
        gamePiece->setPosition(UIToGL(RoomToUI(Room025Zoom::LimitPiece({a.x + d.x, a.y + d.y}))));
    }
    previousTouchPoint = ui;
}

// Reacts to the tracked finger alone. A piece let go off the stand stays where it is and can be
// picked up again.
void RoomProc025::TouchesEndedStatePlaySubIdle(const eng::TouchSet& touches) {
    if (!GetTouch(touches, false)) return;
    if (dragged) {
        if (Room025Zoom::IsOnStand(GLToUI(gamePiece->getPosition()))) {
            clearDelay = 0;
            app->PlayEffectAsync(sound::ending_sparkle, false);
            subState = kSubInitGameScreen;
        }
    }
    dragged = nullptr;
}

void RoomProc025::TouchesBeganStatePlaySubGameScreen(const eng::TouchSet& touches) {
    if (touches.empty() || !screenPictureSprite) return;
    if (!zoom.IsDoorReachable()) return;
    if (!IsHit(door, touches.front()->getLocation(), kDoorTolerance)) return;
    ShowDoorOpen();
    // The cast holds because Init filled overlay from AddSprite, which returns a SpriteUnRetina.
    static_cast<SpriteUnRetina*>(overlay.get())
        ->setTextureRect(art::game_dot::room25_background_door_touched);
    // ShowDoorOpen does not start the walk-out as OpenDoor does, so the state is set by hand.
    state = StateInitMoveToDoor;
    RemovePictureSprites();
    stand->setVisible(false);
    screen->setVisible(false);
    gamePiece->setVisible(false);
    door->setVisible(true);
    player->GetSprite()->setVisible(true);
}

// The two picture sprites are made and removed together, so checking one of them covers both.
void RoomProc025::TouchesMovedStatePlaySubGameScreen(const eng::TouchSet& touches) {
    if (touches.empty() || !screenPictureSprite) return;
    // The two fingers: the first two that moved, or the one that moved and one resting elsewhere.
    eng::Touch* first = touches.front();
    eng::Touch* second = touches.size() > 1 ? touches[1] : nullptr;
    for (size_t i = 0; !second && i < fingersDown.size(); ++i)
        if (fingersDown[i].get() != first) second = fingersDown[i].get();
    if (!second) return;
    zoom.Spread(RoomPinch::Gap(first->getLocationInView(), second->getLocationInView()));
    screenPictureSprite->setScale(zoom.GetScreenScale());
    roomPictureSprite->setScale(zoom.GetRoomPictureScale());
}

// Any lifted finger ends the spread, even while others stay down.
void RoomProc025::TouchesEndedStatePlaySubGameScreen(const eng::TouchSet&) {
    zoom.SpreadEnded();
}

// ---- per frame

void RoomProc025::tickStatePlay(float dt) {
    if (subState == kSubInitGameScreen)
        tickStatePlaySubInitGameScreen();
    else if (subState == kSubGameScreen)
        tickStatePlaySubGameScreen(dt);
}

// Runs for one tick, as it ends by moving to kSubGameScreen. Without an atlas the pictures go
// uncomposed, but the textures and sprites are still made, because the next sub-state relies on
// them.
void RoomProc025::tickStatePlaySubInitGameScreen() {
    // The room's own atlas, already loaded: no copy of it for the composing.
    const eng::Texture2D* atlas = batch->getTexture();
    const bool loaded = atlas != nullptr;

    roomPicture = eng::autoreleased(new Texture2DMutable(1));
    roomPicture->initRect(eng::Size(144, 184));
    AddUpdateNeedTexture(roomPicture.get());
    if (loaded) ComposeRoomPicture(*atlas, *roomPicture);
    roomPicture->apply();
    roomPictureSprite = SpriteUnRetina::createWithTexture(roomPicture.get(), {0, 0, 144, 184});
    roomPictureSprite->setScale(Room025Zoom::kRoomPictureScale);
    roomPictureSprite->setPosition(UIToGL(160, 232));
    parent->addChild(roomPictureSprite, 20);

    screenPicture = eng::autoreleased(new Texture2DMutable(1));
    screenPicture->initRect(eng::Size(245, 184));
    AddUpdateNeedTexture(screenPicture.get());
    if (loaded) ComposeScreenPicture(*atlas, *screenPicture);
    screenPicture->apply();
    screenPictureSprite = SpriteUnRetina::createWithTexture(screenPicture.get(), {0, 0, 244, 184});
    screenPictureSprite->setScale(Room025Zoom::kScreenScaleSmall);
    screenPictureSprite->setPosition(UIToGL(160, 232));
    parent->addChild(screenPictureSprite, 20);

    // Holds the music back for 0.3 s after the pictures appear.
    clearDelay = 0.3f;
    subState = kSubGameScreen;
}

void RoomProc025::tickStatePlaySubGameScreen(float dt) {
    // Once the delay has run out this returns at once, so the music is started a single time.
    if (clearDelay <= 0) return;
    clearDelay -= dt;
    if (clearDelay <= 0) app->PlayBackgroundMusic(sound::room_music, true);
}

// Queues its own ending instead of LeaveThroughDoor, facing the door for 0.5 s rather than 0.25 s.
// From x 93 to x 222 the walk covers 129 points. The music starts to fade at walk + 0.5 s, as the
// player reaches the door, and is silent when his own fade-out begins.
void RoomProc025::tickStateInitMoveToDoor() {
    const float walk =
        std::fabs(door->getPositionX() - player->GetPosition().x) * CharInfoPlayer::kWalkSecondsPerPoint;
    const eng::Vec2 doorPos = door->getPosition();
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->AddActionMove(CharInfoPlayer::kRight, walk, eng::Vec2(doorPos.x, doorPos.y - 2));
    player->AddActionWait(CharInfoPlayer::kBack, 0.5f);
    player->AddActionFadeOut(CharInfoPlayer::kBack, 0.5f);
    player->StartAction();
    AddProcBGMVolumeFadeTo(walk + 0.5f, 0.5f, 0);
    state = StateMoveToDoor;
}

void RoomProc025::tickStateInitClear(float dt) {
    RoomProcBase::tickStateInitClear(dt);
    // A delay of exactly 0 after the base step is the cue to stop the music; -1 then takes the cue
    // away.
    if (clearDelay != 0) return;
    clearDelay = -1;
    app->StopBackgroundMusic();
}

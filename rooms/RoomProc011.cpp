/*
 * Runs the crane room in two phases that share subState. First, wall pieces are dragged into two
 * frames: a release starts a snap, its end starts a short delay, and when that runs out the frames
 * are compared and a complete one becomes a button. With both buttons built, a press sets
 * direction and distance, the tick moves the crane, and a release at an end starts the steps that
 * lower, grab and lift, or drop the player. Successive steps reuse clearDelay and elapsed, so a
 * step has to set them before the next relies on them.
 */
#include "rooms/RoomProc011.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include <algorithm>
#include <cmath>

namespace {
const eng::Rect kAround2(-2, -2, 4, 4);
const eng::Rect kAround16(-16, -16, 32, 32);
const eng::Vec2 kLeftButtonUI(64, 368);
const eng::Vec2 kRightButtonUI(256, 368);
constexpr float kCraneLeftX = 64;
constexpr float kCraneRightX = 256;
// The full run of 192 points takes 4 seconds; from the starting x of 160 either end is 2 seconds
// away.
constexpr float kCranePointsPerSecond = 48;
constexpr float kCraneDropTime = 2;
constexpr float kCraneDropDistance = 160;
// A dragged piece's rectangle stays inside the room picture.
constexpr float kRoomLeft = 16, kRoomRight = 304, kRoomTop = 48, kRoomBottom = 416;

// The left button's four pieces, then the right button's.
constexpr eng::Rect kPieces[8] = {art::game_dot::room11_left_piece0,  art::game_dot::room11_left_piece1,
                                  art::game_dot::room11_left_piece2,  art::game_dot::room11_left_piece3,
                                  art::game_dot::room11_right_piece0, art::game_dot::room11_right_piece1,
                                  art::game_dot::room11_right_piece2, art::game_dot::room11_right_piece3};

} // namespace

RoomProc011::RoomProc011(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

RoomProc011::~RoomProc011() {
    // Music and volume belong to the app and outlast the room; the exit fades the volume to 0, so
    // it is put back here.
    app->StopBackgroundMusic();
    app->SetBackgroundMusicVolume(1);
}

void RoomProc011::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room11_background, {160, 232});

    std::array<int, kPieceCount> order{};
    for (int i = 0; i < kPieceCount; ++i) order[i] = i;
    for (int pass = 0; pass < 3; ++pass) {
        // Position j swaps with one from j to the last, so order stays a permutation and no two
        // pieces get the same slot number.
        for (int j = 0; j < kPieceCount - 1; ++j)
            std::swap(order[j], order[j + eng::RandomBelow(kPieceCount - j)]);
    }
    // Distinct z orders from 500 up let a touch on overlapping pieces pick one clear winner.
    for (int i = 0; i < kPieceCount; ++i)
        pieces[i] = AddSprite(kPieces[i], Room011Frames::WallSlot(order[i]), 500 + i);

    crane = AddSprite(art::game_dot::room11_crane_open, {160, -2}, 0);
    door->setPosition(UIToGL(256, 270));
    player->SetPosition(UIToGL(64, 272));
    state = StatePlay;
    subState = kSubMakePanel;
}

// ---- touches

void RoomProc011::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    const eng::Vec2 gl = touch->getLocation();
    if (subState == kSubMakePanel)
        TouchesBeganStatePlaySubMakePanel(GLToUI(gl));
    else if (subState == kSubMoveCrane)
        TouchesBeganStatePlaySubMoveCrane(gl);

    // The door can be opened at any time; the player still has to be carried there.
    if (doorOpened == 0 && IsHit(door, gl, kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc011::TouchesMovedStatePlay(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    if (subState == kSubMakePanel) TouchesMovedStatePlaySubMakePanel(GLToUI(touch->getLocation()));
}

void RoomProc011::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (!GetTouch(touches, false)) return;
    if (subState == kSubMakePanel)
        TouchesEndedStatePlaySubMakePanel();
    else if (subState == kSubMoveCrane)
        TouchesEndedStatePlaySubMoveCrane();
}

void RoomProc011::TouchesBeganStatePlaySubMakePanel(const eng::Vec2& ui) {
    if (draggedPiece) return;
    const eng::Vec2 gl = UIToGL(ui);
    SpriteUnRetina* top = nullptr;
    for (const auto& piece : pieces) {
        if (!piece || !IsHit(piece, gl, kAround2)) continue;
        if (!top || piece->getZOrder() > top->getZOrder()) top = piece.get();
    }
    if (!top) return;
    draggedPiece = top;
    // (0, 0) stands for no previous point: the first move then records the finger's position and
    // leaves the piece where it is, instead of shifting it by the whole touch coordinate.
    previousTouchPoint = eng::Vec2(0, 0);
}

void RoomProc011::TouchesMovedStatePlaySubMakePanel(const eng::Vec2& ui) {
    if (previousTouchPoint == eng::Vec2(0, 0)) {
        previousTouchPoint = ui;
        return;
    }
    // No piece is held yet: the first one in array order within 16 points is taken, whatever its z
    // order, and it starts moving on the next event.
    if (!draggedPiece) {
        const eng::Vec2 gl = UIToGL(ui);
        for (const auto& piece : pieces) {
            if (piece && IsHit(piece, gl, kAround16)) {
                draggedPiece = piece;
                break;
            }
        }
        previousTouchPoint = ui;
        return;
    }
    eng::Vec2 p = GLToUI(draggedPiece->getPosition()) + (ui - previousTouchPoint);
    // Half the drawn size keeps the edges inside, not just the centre: a piece drawn 32 points
    // wide can have its centre from x 32 to 288.
    const float halfW = draggedPiece->getContentSize().width * draggedPiece->getScaleX() / 2;
    const float halfH = draggedPiece->getContentSize().height * draggedPiece->getScaleY() / 2;
    p.x = std::clamp(p.x, kRoomLeft + halfW, kRoomRight - halfW);
    p.y = std::clamp(p.y, kRoomTop + halfH, kRoomBottom - halfH);
    draggedPiece->setPosition(UIToGL(p));
    previousTouchPoint = ui;
}

void RoomProc011::TouchesEndedStatePlaySubMakePanel() {
    if (!draggedPiece) return;
    const eng::Vec2 p = GLToUI(draggedPiece->getPosition());
    if (!leftButton) SnapToFrame(draggedPiece.get(), p, true);
    if (!rightButton) SnapToFrame(draggedPiece.get(), p, false);
    draggedPiece = nullptr;
}

bool RoomProc011::SnapToFrame(SpriteUnRetina* piece, const eng::Vec2& p, bool left) {
    const int near = Room011Frames::NearSlot(left ? Room011Frames::kLeft : Room011Frames::kRight, p);
    if (near == Room011Frames::kNoSlot || Room011Frames::IsTaken(GetPlacement(), near)) return false;
    const eng::Vec2 slot = Room011Frames::FrameSlot(near);
    // The callback follows the move in the sequence, so PanelMoveEnd finds the slide finished. It
    // holds a bare piece pointer; BuildButton stops a piece's actions before dropping it.
    piece->runAction(eng::Sequence::create({
        eng::MoveTo::create(0.05f, UIToGL(slot)),
        eng::CallFunc::create([this, piece, slot] { PanelMoveEnd(piece, slot); }),
    }));
    return true;
}

Room011Frames::Placement RoomProc011::GetPlacement() const {
    Room011Frames::Placement placement;
    placement.fill(Room011Frames::kNoSlot);
    for (int p = 0; p < kPieceCount; ++p) {
        if (!pieces[p]) continue;
        // Exact float equality works because PanelMoveEnd places a piece with the same expression;
        // a piece still sliding keeps kNoSlot.
        for (int slot = 0; slot < kPieceCount; ++slot)
            if (pieces[p]->getPosition() == UIToGL(Room011Frames::FrameSlot(slot))) placement[p] = slot;
    }
    return placement;
}

void RoomProc011::PanelMoveEnd(SpriteUnRetina* piece, const eng::Vec2& slotUI) {
    // Exactly on the slot: the frames are checked by comparing positions.
    piece->setPosition(UIToGL(slotUI));
    app->PlayEffectAsync(sound::ending_sparkle, false);
    // Each landing restarts the delay, so a second snap within 0.1 seconds postpones the frame
    // check.
    snapDelay = 0.1f;
}

void RoomProc011::TouchesBeganStatePlaySubMoveCrane(const eng::Vec2& gl) {
    const eng::Vec2 craneUI = GLToUI(crane->getPosition());
    bool hit = false;
    if (leftButton && IsHit(leftButton, gl)) {
        leftButton->setTextureRect(art::game_dot::room11_left_button_down);
        StartCraneMove(craneUI);
        // Measured from where the crane is now, so the speed stays 48 points a second: from x 160
        // that is 96 points. At the left end it is 0 and the tick leaves the crane alone.
        moveDistance = std::max(craneUI.x - kCraneLeftX, 0.0f);
        moveDirection = kMoveLeft;
        hit = true;
    } else if (rightButton && IsHit(rightButton, gl)) {
        rightButton->setTextureRect(art::game_dot::room11_right_button_down);
        StartCraneMove(craneUI);
        moveDistance = std::max(kCraneRightX - craneUI.x, 0.0f);
        moveDirection = kMoveRight;
        hit = true;
    }
    if (hit && !musicStarted) {
        app->PlayBackgroundMusic(sound::title_music, true);
        musicStarted = true;
    }
}

void RoomProc011::StartCraneMove(const eng::Vec2& craneUI) {
    elapsed = 0;
    craneStart = craneUI;
    playerStart = GLToUI(player->GetPosition());
}

void RoomProc011::TouchesEndedStatePlaySubMoveCrane() {
    const float craneX = crane->getPositionX();
    // The release has to come at the proper end: empty at x 64 the crane goes down, loaded at x
    // 256 it drops the player. Anywhere else it just stops and can be moved again.
    if (holdingPlayer && craneX >= kCraneRightX) {
        subState = kSubInitDropPlayer;
    } else if (!holdingPlayer && craneX <= kCraneLeftX) {
        clearDelay = kClearDelay;
        subState = kSubInitDownCrane;
    }
    leftButton->setTextureRect(art::game_dot::room11_left_button_up);
    rightButton->setTextureRect(art::game_dot::room11_right_button_up);
    moveDirection = kMoveNone;
}

// ---- per frame

void RoomProc011::tickStatePlay(float dt) {
    switch (subState) {
    case kSubMakePanel:
        tickStatePlaySubMakePanel(dt);
        break;
    case kSubMoveCrane:
        tickStatePlaySubMoveCrane(dt);
        break;
    case kSubInitDownCrane:
        tickStatePlaySubInitDownCrane(dt);
        break;
    case kSubDownCrane:
        tickStatePlaySubDownCrane(dt);
        break;
    case kSubCraneHold:
        tickStatePlaySubCraneHold(dt);
        break;
    case kSubInitUpCrane:
        tickStatePlaySubInitUpCrane(dt);
        break;
    case kSubUpCrane:
        tickStatePlaySubUpCrane(dt);
        break;
    case kSubInitDropPlayer:
        tickStatePlaySubInitDropPlayer();
        break;
    case kSubDropPlayer:
        tickStatePlaySubDropPlayer();
        break;
    case kSubInitWaitOpenDoor:
        tickStatePlaySubInitWaitOpenDoor();
        break;
    case kSubWaitOpenDoor:
        tickStatePlaySubWaitOpenDoor();
        break;
    default:
        break;
    }
}

void RoomProc011::BuildButton(bool left) {
    for (int i = 0; i < 4; ++i) {
        // Pieces 0 to 3 belong to the left button, 4 to 7 to the right; the loops over pieces skip
        // the emptied entries.
        auto& piece = pieces[left ? i : 4 + i];
        piece->stopAllActions();
        piece->removeFromParentAndCleanup(true);
        piece = nullptr;
    }
    if (left)
        leftButton = AddSprite(art::game_dot::room11_left_button_up, kLeftButtonUI, 400);
    else
        rightButton = AddSprite(art::game_dot::room11_right_button_up, kRightButtonUI, 400);
}

void RoomProc011::tickStatePlaySubMakePanel(float dt) {
    // Zero means no snap is waiting to be checked, so the frames are compared after a landing
    // rather than on every frame.
    if (snapDelay <= 0) return;
    snapDelay -= dt;
    if (snapDelay > 0) return;
    snapDelay = 0;
    if (!leftButton && Room011Frames::IsFrameComplete(Room011Frames::kLeft, GetPlacement()))
        BuildButton(true);
    if (!rightButton && Room011Frames::IsFrameComplete(Room011Frames::kRight, GetPlacement()))
        BuildButton(false);
    if (leftButton && rightButton) {
        draggedPiece = nullptr;
        subState = kSubMoveCrane;
    }
}

void RoomProc011::tickStatePlaySubMoveCrane(float dt) {
    // A distance of 0 would make duration 0 and progress 0 / 0.
    if (moveDirection == kMoveNone || moveDistance <= 0) return;
    const float duration = moveDistance / kCranePointsPerSecond;
    const bool wasAtEnd = elapsed >= duration;
    elapsed = std::min(elapsed + dt, duration);
    // From x 160 to the left: distance 96, duration 2; after 0.5 seconds progress is 0.25 and the
    // crane stands at 136.
    const float progress = elapsed / duration;
    const float sign = moveDirection == kMoveLeft ? -1.0f : 1.0f;
    float craneX = craneStart.x + sign * progress * moveDistance;
    // Set outright at the end, so rounding cannot leave the crane just short of the value the
    // release test compares with.
    if (progress >= 1) craneX = moveDirection == kMoveLeft ? kCraneLeftX : kCraneRightX;
    const float shift = craneX - craneStart.x;
    crane->setPositionX(craneX);
    if (holdingPlayer) {
        const eng::Vec2 p = GLToUI(player->GetPosition());
        player->SetPosition(UIToGL(playerStart.x + shift, p.y));
    }
    // wasAtEnd limits the sound to the frame of arrival while the button stays held.
    if (!wasAtEnd && elapsed >= duration) app->PlayEffectAsync(sound::blip, false);
}

void RoomProc011::tickStatePlaySubInitDownCrane(float dt) {
    clearDelay -= dt;
    if (clearDelay > 0) return;
    clearDelay = 0;
    craneStart = GLToUI(crane->getPosition());
    elapsed = 0;
    subState = kSubDownCrane;
}

void RoomProc011::tickStatePlaySubDownCrane(float dt) {
    elapsed = std::min(elapsed + dt, kCraneDropTime);
    // From y -2 the crane is at 78 after 1 second and at 158 after 2; the cap on elapsed keeps it
    // from overshooting.
    const float down = elapsed / kCraneDropTime * kCraneDropDistance;
    crane->setPosition(UIToGL(craneStart.x, craneStart.y + down));
    if (elapsed < kCraneDropTime) return;
    clearDelay = 0.5f;
    subState = kSubCraneHold;
}

void RoomProc011::tickStatePlaySubCraneHold(float dt) {
    clearDelay -= dt;
    if (clearDelay > 0) return;
    app->PlayEffectAsync(sound::object_moved, false);
    holdingPlayer = true;
    crane->setTextureRect(art::game_dot::room11_crane_closed);
    clearDelay = 0.5f;
    subState = kSubInitUpCrane;
}

void RoomProc011::tickStatePlaySubInitUpCrane(float dt) {
    clearDelay -= dt;
    if (clearDelay > 0) return;
    clearDelay = 0;
    // Both starts are taken afresh, so the lift moves crane and player by the same amount and the
    // player goes from y 272 to 112.
    craneStart = GLToUI(crane->getPosition());
    playerStart = GLToUI(player->GetPosition());
    elapsed = 0;
    subState = kSubUpCrane;
}

void RoomProc011::tickStatePlaySubUpCrane(float dt) {
    elapsed = std::min(elapsed + dt, kCraneDropTime);
    const float up = elapsed / kCraneDropTime * kCraneDropDistance;
    crane->setPosition(UIToGL(craneStart.x, craneStart.y - up));
    player->SetPosition(UIToGL(playerStart.x, playerStart.y - up));
    if (elapsed < kCraneDropTime) return;
    app->PlayEffectAsync(sound::blip, false);
    clearDelay = 0.5f;
    subState = kSubMoveCrane;
}

void RoomProc011::tickStatePlaySubInitDropPlayer() {
    dropSpeed = 0;
    crane->setTextureRect(art::game_dot::room11_crane_open);
    subState = kSubDropPlayer;
}

void RoomProc011::tickStatePlaySubDropPlayer() {
    // Door y 270 gives 272, the height the player started the room at.
    const float landingY = GLToUI(door->getPosition()).y + 2;
    eng::Vec2 p = GLToUI(player->GetPosition());
    p.y += dropSpeed;
    if (p.y >= landingY) {
        p.y = landingY;
        app->PlayEffectAsync(sound::landing_thud, false);
        subState = kSubInitWaitOpenDoor;
    }
    player->SetPosition(UIToGL(p));
    // Speed grows per tick and not by dt. With a first step of 0, the 160 points from 112 to 272
    // are covered on the 52nd tick, where the sum reaches 165.75 and is cut back to the landing
    // height.
    dropSpeed += 0.125f;
}

void RoomProc011::tickStatePlaySubInitWaitOpenDoor() {
    subState = kSubWaitOpenDoor;
}

void RoomProc011::tickStatePlaySubWaitOpenDoor() {
    // A door tapped earlier lets him leave at once; otherwise touches are still read in this step
    // and a tap opens it.
    if (doorOpened) state = StateInitMoveToDoor;
}

// ---- leaving: the player already stands at the door

void RoomProc011::tickStateInitMoveToDoor() {
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->StartAction();
    state = StateMoveToDoor;
}

void RoomProc011::tickStateMoveToDoor() {
    if (!player->IsEndAction()) return;
    AddProcBGMVolumeFadeTo(0, 0.5f, 0);
    player->AddActionWait(CharInfoPlayer::kBack, 0.5f);
    player->AddActionFadeOut(CharInfoPlayer::kBack, 0.5f);
    player->StartAction();
    clearDelay = kClearDelay;
    state = StateInitClear;
}

void RoomProc011::tickStateInitClear(float dt) {
    // Holds the base step back until the fade-out is over.
    if (!player->IsEndAction()) return;
    RoomProcBase::tickStateInitClear(dt);
}

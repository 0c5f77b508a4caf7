/*
 * Runs a three-reel slot machine and a Box2D tray that sinks under its coins. Play ticks move the
 * reels from a one-second pause to spinning to waiting for the last stop, then pay out and pause
 * again. Coins from wins or chute taps become a body and a sprite each. At frame end the world
 * steps, the tray follows its sprite and the resting coins are counted, which sets the tray's next
 * height. That count and the opened door together decide when the player may leave.
 */
#include "rooms/RoomProc022.h"

#include "app/ScoreReport.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Random.h"
#include "rooms/RoomPhysics.h"

#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "save/CSettings.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>

namespace {
const eng::Rect kStopTolerance(-16, -16, 32, 32);
// The frame's rectangle reaches 32 points higher for the coins lying on top of the pile.
const eng::Rect kTrayReach(0, 0, 0, 32);
const eng::Rect kChute(96, 192, 96, 64); // UI
constexpr int kSymbols[3][RoomProc022SlotInfo::kCellCount] = {
    {0, 3, 3, 3, 1, 2, 1},
    {3, 2, 3, 1, 3, 0, 1},
    {2, 1, 3, 2, 1, 3, 0},
};
constexpr float kCoinRadius = 0.25f; // 8 points
// Indexed like `trayBodies`: the floor, then the left and right walls. The offsets are added to
// the frame's upward y, so the walls stand 32 points above the floor, as InitWorld places them
// (304 against 336 in UI).
constexpr float kTrayOffsets[3] = {0, 32, 32};
constexpr float kTrayX[3] = {144, 64, 224};
using room_physics::kPointsPerMetre;
using room_physics::UIToWorld;

} // namespace

// ---- CoinInfo

CoinInfo* CoinInfo::create(b2Body* body) {
    CoinInfo* coin = eng::autoreleased(new CoinInfo());
    coin->body = body;
    return coin;
}

// ---- one reel

RoomProc022SlotInfo* RoomProc022SlotInfo::create(eng::SpriteBatchNode* batch, int index) {
    RoomProc022SlotInfo* reel = eng::autoreleased(new RoomProc022SlotInfo());
    return reel->Init(batch, index) ? reel : nullptr;
}

bool RoomProc022SlotInfo::Init(eng::SpriteBatchNode* batch_, int index_) {
    if (!batch_ || index_ < 0 || index_ > 2) return false;
    batch = batch_;
    index = index_;
    // Each picture is 16 by 112 and drawn at double size, so it covers 32 by 224 points, exactly
    // one strip length. The second strip starts 224 points above the first and fills the space it
    // leaves as both scroll down.
    const eng::Rect picture(float(672 + 16 * index), 120, 16, 112);
    for (int s = 0; s < 2; ++s) {
        startPositions[s] = eng::Vec2(float(112 + 32 * index), s == 0 ? 0 : -kStripLength);
        strips[s] = SpriteUnRetina::createWithTexture(batch->getTexture(), picture);
        strips[s]->setScale(2);
        strips[s]->setPosition(RoomProcBase::UIToGL(startPositions[s]));
        batch->addChild(strips[s], 0);
    }
    return true;
}

// Adding 15 before the division rounds to the nearest cell, and the row is read from its end
// because the strip moves down. On reel 0, offset 0 gives cell 0 and entry 6, symbol 1; offset 32
// gives 47 / 32 = 1 and entry 5, symbol 2. Offset 224 wraps back to cell 0.
int RoomProc022SlotInfo::SymbolAt(int reel, float offset) {
    if (reel < 0 || reel > 2) return -1;
    const int o = int(offset);
    const int q = (15 + o) / 32;
    return kSymbols[reel][6 - q % kCellCount];
}

float RoomProc022SlotInfo::GetOffset() const {
    return RoomProcBase::GLToUI(strips[0]->getPosition()).y - startPositions[0].y;
}

// Accepts a stop only in full spin. A reel that was started but not ticked yet, or is already
// stopping, returns false, and the caller then does not count the tap.
bool RoomProc022SlotInfo::Stop() {
    if (state != kStateMove) return false;
    state = kStateInitStop;
    return true;
}

int RoomProc022SlotInfo::GetSlotType() const {
    if (!IsStateStopEnd()) return -1;
    return SymbolAt(index, GetOffset());
}

void RoomProc022SlotInfo::tick(float dt) {
    switch (state) {
    case kStateInitMove:
        tickStateInitMove();
        break;
    case kStateMove:
        tickStateMove(dt);
        break;
    case kStateInitStop:
        tickStateInitStop();
        break;
    case kStateStop:
        tickStateStop(dt);
        break;
    default:
        break;
    }
}

void RoomProc022SlotInfo::tickStateInitMove() {
    accelerationTime = 0;
    state = kStateMove;
}

void RoomProc022SlotInfo::tickStateMove(float dt) {
    tickSlot(dt);
}

// Works out how far each strip must still run to reach a cell edge: at offset 70 that is 32 - 6 =
// 26 points. A strip exactly on an edge runs one whole cell more. Nothing moves during this tick.
void RoomProc022SlotInfo::tickStateInitStop() {
    for (int s = 0; s < 2; ++s) {
        const float o = RoomProcBase::GLToUI(strips[s]->getPosition()).y - startPositions[s].y;
        remaining[s] = kCellHeight - std::fmod(o, kCellHeight);
    }
    state = kStateStop;
}

void RoomProc022SlotInfo::tickStateStop(float dt) {
    tickSlot(dt);
    // Both strips have the same offset and take the same steps, so strip 0 speaks for the pair.
    if (remaining[0] <= 0) state = kStateStopEnd;
}

// Moves both strips by up to 4 points per tick. `dt` feeds only the run-up: at 60 ticks a second
// the steps are 0, 2, then 4. While a stop is pending, the step is cut to what remains, so the
// last one lands on the cell edge and leaves exactly 0.
void RoomProc022SlotInfo::tickSlot(float dt) {
    const float speed = std::min(60 * accelerationTime, 2.0f);
    if (60 * accelerationTime < 2) accelerationTime += dt;
    for (int s = 0; s < 2; ++s) {
        float step = 2 * speed;
        if (remaining[s] > 0) {
            step = std::min(step, remaining[s]);
            remaining[s] -= step;
        }
        eng::Vec2 ui = RoomProcBase::GLToUI(strips[s]->getPosition());
        ui.y += step;
        if (ui.y >= startPositions[s].y + kStripLength) ui = startPositions[s];
        strips[s]->setPosition(RoomProcBase::UIToGL(ui));
    }
}

// ---- the room

RoomProc022::RoomProc022(eng::Node* parent) : RoomProcBase(parent, CharInfoPlayer::kRight) {
    Init();
}

RoomProc022::~RoomProc022() {
    // The texture is unregistered while the label can still be asked for it. The coins go before
    // the world because they hold plain pointers to its bodies.
    if (coinTotalLabel) {
        DeleteUpdateNeedTexture(coinTotalLabel->getTexture());
        coinTotalLabel->removeFromParentAndCleanup(true);
    }
    coins.clear();
    coinSprites.clear();
    // The world takes every body and fixture with it.
    world.reset();
    reels.clear();
}

// The clamp keeps the text at eight digits, which fits the buffer: 42 gives 00000042 and a
// negative total gives 00000000.
std::string RoomProc022::CoinTotalText(int total) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", std::clamp(total, 0, 99999999));
    return text;
}

std::string RoomProc022::GetCoinTotalLabelText() const {
    return coinTotalLabel ? coinTotalLabel->getString() : std::string();
}

int RoomProc022::GetBodyCount() const {
    return world ? world->GetBodyCount() : 0;
}

void RoomProc022::Init() {
    RoomProcBase::Init();
    InitWorld();
    settings = app->GetSetting();
    // A total from a damaged save is brought back into the range the score path accepts.
    coinTotal = settings ? std::clamp(settings->room22CoinTotal, 0, kCoinTotalMax) : 0;
    AddSprite(art::game_dot::room22_background, {160, 232}, 5);
    coinTotalLabel = eng::LabelBMFont::create(CoinTotalText(coinTotal), "dot_font.fnt");
    coinTotalLabel->setPosition(UIToGL(144, 176));
    coinTotalLabel->setScale(2 * eng::Director::instance().getContentScaleFactor());
    AddUpdateNeedTexture(coinTotalLabel->getTexture());
    parent->addChild(coinTotalLabel, 10);
    frame = AddSprite(art::game_dot::room22_frame, {144, 336}, 5);
    stopButton = AddSprite(art::game_dot::room21_button_up, {144, 144}, 5);
    door->setPosition(UIToGL(272, 334));
    player->SetPosition(UIToGL(223, 240));
    for (int r = 0; r < 3; ++r) reels.emplace_back(RoomProc022SlotInfo::create(batch.get(), r));
    UpdateCoinTotal();
    state = StatePlay;
    // Gives the player one second before the first spin; the same timer is set again after each
    // round.
    clearDelay = 1;
    subState = kSubInitSlot;
}

// The first three boxes are kept because UpdateFramePosY moves them with the frame. The fourth is
// not stored and stays where it is.
void RoomProc022::InitWorld() {
    world = std::make_unique<b2World>(b2Vec2(0, -10));
    world->SetAllowSleeping(true);
    world->SetContinuousPhysics(true);
    trayBodies[0] = room_physics::AddStaticBox(*world, 144, 336, 3.0f, 0.5f);
    trayBodies[1] = room_physics::AddStaticBox(*world, 64, 304, 0.5f, 1.5f);
    trayBodies[2] = room_physics::AddStaticBox(*world, 224, 304, 0.5f, 1.5f);
    room_physics::AddStaticBox(*world, 272, 384, 1.0f, 1.0f);
}

// Drops a coin at a random spot inside the chute's rectangle. Body and sprite are appended
// together, since tickWorld pairs them by index. The lasting total is left alone here; the payout
// raises it, so chute coins add weight but no score.
void RoomProc022::AddCoin() {
    const float x = float(98 + int(eng::RandomUnitFloat() * 92));
    const float y = float(206 + int(eng::RandomUnitFloat() * 8));
    SpriteUnRetina* sprite = AddSprite(art::game_dot::room22_coin, {x, y}, 50);
    b2Body* body = room_physics::AddBall(*world, x, y, kCoinRadius, {1, 1, 0.2f});
    coins.emplace_back(CoinInfo::create(body));
    coinSprites.emplace_back(sprite);
}

void RoomProc022::UpdateCoinTotal() {
    if (coinTotalLabel) coinTotalLabel->setString(CoinTotalText(coinTotal));
}

void RoomProc022::tickStatePlay(float dt) {
    switch (subState) {
    case kSubInitSlot:
        tickStatePlaySubInitSlot(dt);
        break;
    case kSubSlot:
        tickStatePlaySubSlot(dt);
        break;
    case kSubWaitStopSlot:
        tickStatePlaySubWaitStopSlot(dt);
        break;
    default:
        break;
    }
    // Checked in every substate, so the player can leave while the reels spin. The second argument
    // is true once the frame has no move running.
    if (tray.IsWayOut(doorOpened != 0, frame->getNumberOfRunningActions() == 0)) state = StateInitMoveToDoor;
}

void RoomProc022::tickStatePlaySubInitSlot(float dt) {
    if (clearDelay > 0) {
        clearDelay -= dt;
        return;
    }
    clearDelay = 0;
    for (auto& reel : reels) reel->Start();
    reelsStopped = 0;
    subState = kSubSlot;
}

void RoomProc022::tickStatePlaySubSlot(float dt) {
    for (auto& reel : reels) reel->tick(dt);
}

void RoomProc022::tickStatePlaySubWaitStopSlot(float dt) {
    std::array<int, 3> symbols{};
    bool allStopped = true;
    for (size_t r = 0; r < reels.size(); ++r) {
        reels[r]->tick(dt);
        if (reels[r]->IsStateStopEnd())
            symbols[r] = reels[r]->GetSlotType();
        else
            allStopped = false;
    }
    // Symbols of reels still running stay 0 in the array, so nothing is judged until all three
    // rest.
    if (!allStopped) return;
    const int won = Room022Coins::Win(symbols);
    if (won > 0) app->PlayEffectAsync(symbols[0] == 3 ? sound::jackpot : sound::coins_paid_out, false);
    for (int n = 0; n < won; ++n) {
        AddCoin();
        coinTotal = std::min(coinTotal + 1, kCoinTotalMax);
        UpdateCoinTotal();
    }
    clearDelay = 1;
    subState = kSubInitSlot;
}

void RoomProc022::TouchesBeganStatePlaySubSlot(eng::Touch* touch) {
    if (!IsHit(stopButton, touch->getLocation(), kStopTolerance)) return;
    stopButton->setTextureRect(art::game_dot::room21_button_pressed);
    // Reels stop from left to right, one per accepted tap. The button already shows as pressed
    // even when the tap stops nothing.
    if (reelsStopped > 2 || !reels[reelsStopped]->Stop()) return;
    ++reelsStopped;
    app->PlayEffectAsync(sound::item_picked_up, false);
    if (reelsStopped > 2) subState = kSubWaitStopSlot;
}

void RoomProc022::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    // One touch per event: several fingers landing together count once.
    eng::Touch* touch = touches.front();
    const eng::Vec2 ui = touch->getLocationInView();
    if (subState == kSubSlot) TouchesBeganStatePlaySubSlot(touch);

    // The chute shares the door sound's cooldown: a tap counts only at 0 and then blocks further
    // taps until the half second has run out. A random number is drawn only when the tray asks for
    // one.
    if (kChute.containsPoint(ui) && tray.IsChuteOpen() && doorSoundCooldown == 0) {
        app->PlayEffectAsync(sound::blip, false);
        doorSoundCooldown = 0.5f;
        const float draw = tray.ChuteTapDraws() ? eng::RandomUnitFloat() : 0;
        for (int n = tray.TapChute(draw); n > 0; --n) AddCoin();
    }

    // This only shows the door open. Leaving is decided in tickStatePlay, because the tray must
    // also be in place.
    if (!doorOpened && IsHit(door, touch->getLocation(), kDoorTolerance)) {
        doorOpened = 1;
        ShowDoorOpen();
    }
}

void RoomProc022::TouchesEndedStatePlay(const eng::TouchSet&) {
    stopButton->setTextureRect(art::game_dot::room21_button_up);
}

void RoomProc022::tickWorld(float dt) {
    room_physics::Step(*world, dt);
    UpdateFramePosY();
    for (size_t i = 0; i < coins.size(); ++i) {
        const b2Vec2 p = coins[i]->body->GetPosition();
        const eng::Vec2 gl(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
        coinSprites[i]->setPosition(gl);
        // A coin more than 16 points below the screen's bottom, or with a broken position, is
        // dropped. Body, coin and sprite go together to keep the lists parallel, and stepping `i`
        // back makes the loop visit the coin that moved into this slot.
        if (std::isfinite(gl.y) && gl.y >= -16) continue;
        coinSprites[i]->removeFromParentAndCleanup(true);
        world->DestroyBody(coins[i]->body);
        coins.erase(coins.begin() + long(i));
        coinSprites.erase(coinSprites.begin() + long(i));
        --i;
    }
}

void RoomProc022::UpdateFramePosY() {
    const eng::Vec2 framePos = frame->getPosition();
    for (int b = 0; b < 3; ++b)
        trayBodies[b]->SetTransform(
            b2Vec2(kTrayX[b] / kPointsPerMetre, (framePos.y + kTrayOffsets[b]) / kPointsPerMetre), 0);

    // The player rides on the frame.
    const eng::Vec2 playerPos = player->GetPosition();
    player->SetPosition(eng::Vec2(playerPos.x, framePos.y + 96));

    int resting = 0;
    for (auto& coin : coins) {
        const b2Vec2 p = coin->body->GetPosition();
        const eng::Vec2 point(p.x * kPointsPerMetre, p.y * kPointsPerMetre);
        // A coin counts as resting while its height is within one point of the noted one. With 100
        // noted, 100.6 counts; 101.2 does not and becomes the new note. A slow drift therefore
        // still adds up to a move.
        if (std::fabs(point.y - coin->notedPosition.y) >= 1) {
            coin->notedPosition = point;
            continue;
        }
        if (IsHit(frame, point, kTrayReach)) ++resting;
    }
    const bool changed = tray.CountResting(resting);

    // A running move is left to finish unless the count changed; then it is replaced by a
    // half-second move from the current height. The small tolerance avoids restarting a move to
    // where the frame already stands.
    if (frame->getNumberOfRunningActions() == 0 || changed) {
        const float target = Room022Coins::FrameTargetY(tray.Counted());
        if (std::fabs(GLToUI(framePos).y - target) > 0.001f) {
            frame->stopAllActions();
            frame->runAction(eng::MoveTo::create(0.5f, UIToGL(144, target)));
        }
    }
}

void RoomProc022::tickStateInitClear(float dt) {
    RoomProcBase::tickStateInitClear(dt);
    // Waits for the base's delay to reach 0, then sets -1 to mark the save as done. The total is
    // written to the settings here, not at each win, and is reported only if a first clear time
    // exists.
    if (clearDelay != 0) return;
    clearDelay = -1;
    if (!settings) return;
    settings->room22CoinTotal = coinTotal;
    settings->Save();
    if (settings->firstClearTime > 0)
        SendScoreReport(app->GetSocketManager(), settings, settings->bestClearTime, settings->firstClearTime,
                        coinTotal);
}

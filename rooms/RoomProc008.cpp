/*
 * Runs the snow room as a small state machine: taps turn the panels by quarter turns, four upright
 * panels give way to a button, and holding that button feeds the snow model until it reports the
 * drift full. Touch handlers change subState or the holding flag, and the ticks act on them
 * afterwards. tickSnowInfo, called from tickFrameEnd, moves the flakes and shares holding with the
 * touch code. Each flake steps by itself from waiting to moving to finished, and the room then
 * erases it.
 */
#include "rooms/RoomProc008.h"

#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"

#include <cmath>

namespace {
// 8 points wider on each side, 8 points lower and 16 points higher.
const eng::Rect kButtonTolerance(-8, -8, 16, 24);
constexpr int kPanels = Room008Snow::kPanels;
// The four panels' pictures, in panel order (top left, top right, bottom left, bottom right).
constexpr eng::Rect kPanelPictures[4] = {
    art::game_dot::room08_panel_top_left, art::game_dot::room08_panel_top_right,
    art::game_dot::room08_panel_bottom_left, art::game_dot::room08_panel_bottom_right};
constexpr float kFallHeight = 240;

} // namespace

// The flake comes back autoreleased, so the caller has to retain it; AddFlake does so by storing
// it in a RefPtr.
RoomProc008SnowInfo* RoomProc008SnowInfo::create(eng::SpriteBatchNode* batch, int kind) {
    auto* flake = new RoomProc008SnowInfo();
    flake->Init(batch, kind);
    return eng::autoreleased(flake);
}

void RoomProc008SnowInfo::Init(eng::SpriteBatchNode* batch_, int kind_) {
    batch = batch_;
    kind = kind_;
    start = eng::Vec2(static_cast<float>(16 + eng::RandomBelow(288)), 48);
    end = eng::Vec2(start.x, start.y + kFallHeight);
    sprite = SpriteUnRetina::createWithTexture(batch->getTexture(),
                                               {267, static_cast<float>(43 - 8 * kind), 2, 2});
    sprite->setScale(2);
    sprite->setPosition(RoomProcBase::UIToGL(start));
    sprite->setVisible(false);
    // Kind 0 draws at 20 and falls for 7.5 seconds; kind 1 draws at 120, in front, and takes 5
    // seconds.
    batch->addChild(sprite, 20 + 100 * kind);
    duration = (150 - 50 * kind) * 0.05f;
    // Zero to 3.9 seconds in steps of 0.1, so flakes made together do not start together.
    wait = 2 * eng::RandomBelow(40) * 0.05f;
}

RoomProc008SnowInfo::~RoomProc008SnowInfo() {
    if (sprite) sprite->removeFromParentAndCleanup(true);
}

void RoomProc008SnowInfo::tick(float dt) {
    if (state == StateWaitShow)
        tickStateWaitShow(dt);
    else if (state == StateMove)
        tickStateMove(dt);
}

void RoomProc008SnowInfo::tickStateWaitShow(float dt) {
    wait -= dt;
    if (wait > 0) return;
    sprite->setVisible(true);
    state = StateMove;
}

void RoomProc008SnowInfo::tickStateMove(float dt) {
    const float x = start.x + 8 * std::sin(2 * elapsed);
    elapsed += dt;
    const float y = start.y + (end.y - start.y) * elapsed / duration;
    sprite->setPosition(RoomProcBase::UIToGL({x, y}));
    if (elapsed / duration >= 1) {
        sprite->setVisible(false);
        state = StateFinished;
    }
}

RoomProc008::RoomProc008(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

RoomProc008::~RoomProc008() {
    panels.clear();
    // Drops the flakes while the base class is still whole, since their destructors take sprites
    // out of the room's batch.
    flakes.clear();
}

void RoomProc008::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room08_background, {160, 232});
    for (float x : {8.0f, 312.0f}) {
        SpriteUnRetina* cover = AddSprite(art::game_dot::frame_pixel, {x, 232}, 1000);
        cover->setScaleX(16);
        cover->setScaleY(368);
    }

    snow.Deal(eng::RandomBelow(Room008Snow::kStartSets));
    for (int i = 0; i < kPanels; ++i) {
        // Panel 3 lands at (176, 384); the four centres surround (160, 368), where the button
        // later appears.
        SpriteUnRetina* s = AddSprite(kPanelPictures[i], {144.0f + 32 * (i % 2), 352.0f + 32 * (i / 2)});
        s->setRotation(snow.TurnOf(i) * 90.0f);
        panels.push_back(s);
    }

    for (int i = 0; i < Room008Snow::kFlakesCalm; ++i) AddFlake();

    drift = AddSprite(art::game_dot::room08_drift, {160, 290}, 450);
    // Anchored at its bottom edge, so a growing vertical scale raises the drift from y 290; scale
    // 0 hides it.
    drift->setAnchorPoint({0.5f, 0});
    drift->setPosition(UIToGL(160, 290));
    drift->setScaleX(2);
    drift->setScaleY(0);

    // The doorway stands open from the start and takes the door's place.
    door->removeFromParentAndCleanup(true);
    // A cut that no recipe draws: the door is only the hit area here; the doorway pictures show it.
    door = AddSprite({56, 28, 16, 20}, {64, 270}, 450);
    player->SetPosition(UIToGL(255, 272));
    state = StatePlay;
    subState = SubSetPanel;

    // Open with the snow already spread over the room.
    for (int i = 0; i < 300; ++i) tickSnowInfo(1.0f / 30);
}

void RoomProc008::AddFlake() {
    flakes.emplace_back(RoomProc008SnowInfo::create(batch, eng::RandomBelow(2)));
}

void RoomProc008::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    const eng::Vec2 p = touches.front()->getLocation();
    if (subState == SubSetPanel)
        TouchesBeganStatePlayStateSubSetPanel(p);
    else if (subState == SubWaitSnow)
        TouchesBeganStatePlayStateSubWaitSnow(p);
}

void RoomProc008::TouchesBeganStatePlayStateSubSetPanel(const eng::Vec2& p) {
    for (int i = 0; i < static_cast<int>(panels.size()); ++i) {
        // The loop goes on after a hit: a point inside two panel rectangles turns both.
        if (!app->GetSpriteRect(panels[i], false).containsPoint(p)) continue;
        app->PlayEffectAsync(sound::object_moved, false);
        panels[i]->setRotation(snow.TurnPanel(i) * 90.0f);
    }
    // Checked after each touch, hit or miss; the button is built by the next tickStatePlay.
    if (snow.AllUpright()) subState = SubMakePanelButton;
}

void RoomProc008::TouchesBeganStatePlayStateSubWaitSnow(const eng::Vec2& p) {
    if (!IsHit(button, p, kButtonTolerance)) return;
    app->PlayEffectAsync(sound::slot_selected, false);
    button->setTextureRect(art::game_dot::room08_button_pressed);
    holding = true;
}

void RoomProc008::TouchesEndedStatePlay(const eng::TouchSet&) {
    if (subState == SubWaitSnow) TouchesEndedStatePlayStateSubWaitSnow();
}

void RoomProc008::TouchesEndedStatePlayStateSubWaitSnow() {
    holding = false;
    button->setTextureRect(art::game_dot::room08_button_up);
}

void RoomProc008::tickStatePlay(float) {
    if (subState == SubMakePanelButton) tickStatePlaySubMakePanelButton();
    // A finger lifted while the in-game layer passed no touches on never reached TouchesEnded.
    if (holding && eng::Director::instance().liveTouchCount() == 0) TouchesEndedStatePlayStateSubWaitSnow();
}

void RoomProc008::tickStatePlaySubMakePanelButton() {
    panels.clear(); // their sprites stay, hidden under the button
    button = AddSprite(art::game_dot::room08_button_up, {160, 368});
    subState = SubWaitSnow;
}

void RoomProc008::tickSnowInfo(float dt) {
    // holding can be true only once the button exists, so the opening ticks in Init touch neither
    // the button nor the drift.
    if (holding) {
        const bool full = snow.Hold(dt);
        drift->setScaleY(snow.DriftScale());
        if (full) {
            // Cleared before the step is chosen below, which returns the snow to normal speed in
            // this same frame.
            holding = false;
            button->setTextureRect(art::game_dot::room08_button_up);
            state = StateInitMoveToDoor;
        }
    }
    const float step = holding ? dt * 5 : dt;
    // Runs backwards so that erasing a flake does not shift those still to be ticked.
    for (size_t i = flakes.size(); i-- > 0;) {
        flakes[i]->tick(step);
        if (flakes[i]->IsWaitDelete()) flakes.erase(flakes.begin() + static_cast<long>(i));
    }
    // Adds one flake per call at most, so the heavy count builds up gradually; after a release the
    // surplus just finishes falling.
    if (static_cast<int>(flakes.size()) < (holding ? Room008Snow::kFlakesHeavy : Room008Snow::kFlakesCalm))
        AddFlake();
}

/*
 * Draws the room doors from the saved first clear times and starts the chosen room's game scene.
 * Init reads the times once and keeps the length of the unbroken cleared run, which later decides
 * the doors a touch can press. A press is remembered on touch-down, dropped by a sideways slide,
 * and acted on only when the finger lifts over the same door.
 */
#include "title/TitleNodeRoomSelect.h"

#include "app/GameAppBase.h"
#include "app/ScreenSwitch.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Transition.h"
#include "save/CSettings.h"
#include "save/HintRecord.h"
#include "title/TitleArt.h"
#include "title/TitleRules.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

TitleNodeRoomSelect* TitleNodeRoomSelect::create() {
    auto* page = new TitleNodeRoomSelect();
    page->Init();
    return eng::autoreleased(page);
}

// Column is j % 5 and row is j / 5, in UI points: index 7 is column 2, row 1, so (161, 169).
eng::Vec2 TitleNodeRoomSelect::ButtonPosition(int j) {
    return {57.0f + 52.0f * static_cast<float>(j % 5), 105.0f + 64.0f * static_cast<float>(j / 5)};
}

void TitleNodeRoomSelect::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    settings = app ? app->GetSetting() : nullptr;

    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 30);
    AddUpdateNeedTexture(dotBatch->getTexture());
    addChild(dotBatch, 0);
    title::AddDotSprite(dotBatch, art::system_dot::header_select_room, 160, 32);

    // Without settings the run is 0, which leaves only the first room open.
    const int* times = settings ? settings->firstClearTimeRoom : nullptr;
    clearedCount = times ? title::ClearedRun(times, kRoomCount) : 0;

    const float labelScale = eng::Director::instance().getContentScaleFactor() * 2;
    for (int j = 0; j < kRoomCount; ++j) {
        const eng::Vec2 p = ButtonPosition(j);
        eng::Rect rect = art::system_dot::room_door_open;
        // With a run of 3, indices 0 to 2 are cleared, 3 is open and 4 onwards are locked.
        if (j > 0 && j > clearedCount) rect = art::system_dot::room_door_locked;
        // Tested last so that a recorded time wins over the locked art, even for a room beyond a
        // gap in the run.
        if (times && times[j] > 0) rect = art::system_dot::room_door_cleared;
        // Pushed in room order, because the touch methods use the room index to find its button.
        buttons.emplace_back(title::AddDotSprite(dotBatch, rect, p.x, p.y));
        // The plate keeps the digits off the door's art; the crown marks a room cleared without a hint.
        title::AddDotSprite(dotBatch, art::system_dot::room_number_plate, p.x + 1, p.y - 3, 1);
        if (settings && hint_record::ClearedWithoutHints(*settings, j))
            title::AddDotSprite(dotBatch, art::system_dot::room_no_hint_crown, p.x - 17, p.y - 22, 1);

        char number[8];
        std::snprintf(number, sizeof number, "%02d", j + 1);
        eng::LabelBMFont* label = eng::LabelBMFont::create(number, "dot_font.fnt");
        label->setPosition(title::UI(p.x + 1, p.y - 3));
        label->setScale(labelScale);
        label->setColor({0, 0, 0});
        addChild(label, 1);
        if (label->getTexture()) AddUpdateNeedTexture(label->getTexture());
    }
    // The crown's legend appears once any room has a time, whether or not a crown has been earned.
    if (times && std::any_of(times, times + kRoomCount, [](int t) { return t > 0; })) {
        title::AddDotSprite(dotBatch, art::system_dot::room_no_hint_crown, 40, 404, 1);
        std::string legend = app ? app->GetString("roomSelectNoHints") : std::string();
        eng::LabelTTF* label = eng::LabelTTF::create(legend, "Arial", 16, eng::Size(240, 20),
                                                     eng::TextAlignment::Left, eng::TextVAlignment::Center);
        label->setPosition(title::UI(174, 404));
        addChild(label, 1);
    }
}

bool TitleNodeRoomSelect::ToucheBegan(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    touchStart = touch->getLocationInView();
    const eng::Vec2 gl = touch->getLocation();
    for (int j = 0; j < kRoomCount && app; ++j) {
        // The index equal to clearedCount is still playable; all later ones are locked, so the
        // search can stop.
        if (j > clearedCount) break;
        if (buttons[static_cast<size_t>(j)] && app->IsHit(buttons[static_cast<size_t>(j)], gl)) {
            pressedRoom = j;
            break;
        }
    }
    // Not consumed even when a door was hit, so the press alone does not claim the touch from the
    // pager.
    return false;
}

bool TitleNodeRoomSelect::ToucheMoved(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    // Only sideways travel counts: from x 100, 107 keeps the press and 108 drops it. Sliding back
    // does not restore it.
    if (std::fabs(touch->getLocationInView().x - touchStart.x) >= title::kPressSlop) {
        pressedRoom = kNoRoom;
        return false;
    }
    return true;
}

bool TitleNodeRoomSelect::ToucheEnded(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    const int j = pressedRoom;
    // Cleared before the early returns, so no outcome leaves a stale press behind.
    pressedRoom = kNoRoom;
    if (!touch || j < 0 || !app) return false;
    SpriteUnRetina* button = buttons[static_cast<size_t>(j)].get();
    if (!button || !app->IsHit(button, touch->getLocation())) return false;
    app->PlayEffectAsync(sound::button, false);
    app->DestroyIMobileIconAdView();
    if (ScreenSwitch* screens = app->GetScreenSwitch())
        eng::Director::instance().replaceScene(
            eng::TransitionFade::create(0.5f, screens->GameScene(j, false)));
    return false;
}

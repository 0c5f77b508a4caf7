/*
 * Runs the hint button and hint panel of one room at a time. EnterRoom loads the room's keys and
 * arms the view, Tick counts playing time until the button may appear, and TouchBegan opens the
 * next hint or closes the open one. Until EnterRoom has found keys the view is inactive and Tick
 * does nothing. openHint says what is on the panel now, while lastShown outlives closing so that
 * the next press moves on.
 */
#include "play/HintView.h"

#include "app/GameAppBase.h"
#include "app/SpriteUnRetina.h"
#include "app/TextFormat.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "play/HintBook.h"
#include "save/CSettings.h"
#include "save/HintRecord.h"

namespace {

eng::Vec2 GL(float x, float y) {
    return eng::Director::instance().convertToGL({x, y});
}

// The panel's box over the room, in UI points, and the room's own area it dims.
const eng::Rect kPanelUI(20, 136, 280, 192);
const eng::Rect kRoomUI(16, 48, 288, 368);

// The scale factors are the wanted width and height themselves, so the art rect has to measure one
// point each way for the result to fill ui.
SpriteUnRetina* Stretched(eng::Node* into, const eng::Rect& art, const eng::Rect& ui, uint8_t opacity) {
    SpriteUnRetina* s = SpriteUnRetina::create("game_dot.png", art);
    if (!s) return nullptr;
    s->setScaleX(ui.size.width);
    s->setScaleY(ui.size.height);
    s->setPosition(GL(ui.origin.x + ui.size.width / 2, ui.origin.y + ui.size.height / 2));
    s->setOpacity(opacity);
    into->addChild(s);
    return s;
}

eng::LabelTTF* Text(eng::Node* into, float size, const eng::Size& box, float centreY) {
    eng::LabelTTF* label = eng::LabelTTF::create("", "Arial", size, box, eng::TextAlignment::Center,
                                                 eng::TextVAlignment::Center);
    label->setPosition(GL(160, centreY));
    into->addChild(label);
    return label;
}

} // namespace

HintView* HintView::create(GameAppBase* app) {
    auto* view = new HintView(app);
    view->init();
    view->Build();
    return eng::autoreleased(view);
}

eng::Rect HintView::ButtonArea() {
    return eng::Rect(222, 0, 48, 46);
}

void HintView::Build() {
    if (SpriteUnRetina* s = SpriteUnRetina::create("game_dot.png", art::game_dot::hud_hint_button)) {
        s->setScale(2);
        const eng::Rect area = ButtonArea();
        // The horizontal centre comes from the touch area, here 222 + 24 = 246, so moving
        // ButtonArea moves the picture with it; the height is fixed apart from it.
        s->setPosition(GL(area.origin.x + area.size.width / 2, 24));
        s->setVisible(false);
        addChild(s, 1);
        button = s;
    }
    panel = eng::Node::create();
    panel->setVisible(false);
    addChild(panel, 2);
    Stretched(panel, art::game_dot::frame_pixel, kRoomUI, 150);
    Stretched(panel, art::game_dot::hint_pixel, kPanelUI, 255);
    const eng::Rect inner(kPanelUI.origin.x + 3, kPanelUI.origin.y + 3, kPanelUI.size.width - 6,
                          kPanelUI.size.height - 6);
    // Laid over the hint_pixel box and 3 points smaller on each side (274 by 186 inside 280 by
    // 192), which leaves that box visible as a border.
    Stretched(panel, art::game_dot::frame_pixel, inner, 255);
    if (auto* bulb = SpriteUnRetina::create("game_dot.png", art::game_dot::hud_hint_button)) {
        bulb->setScale(2);
        bulb->setPosition(GL(kPanelUI.origin.x + 30, kPanelUI.origin.y + 28));
        panel->addChild(bulb);
    }
    heading = Text(panel, 16, {200, 24}, kPanelUI.origin.y + 28);
    heading->setColor({248, 208, 64});
    body = Text(panel, 16, {248, 112}, kPanelUI.origin.y + 100);
    footer = Text(panel, 16, {248, 20}, kPanelUI.origin.y + kPanelUI.size.height - 20);
    footer->setColor({200, 198, 210});
}

void HintView::EnterRoom(int roomIndex_, bool cleared_) {
    roomIndex = roomIndex_;
    keys = hint_book::Keys(roomIndex);
    cleared = cleared_;
    clock = 0;
    lastShown = 0;
    // A room without keys stays inactive, which also keeps TouchBegan from dividing by a key count
    // of zero.
    active = !keys.empty();
    ClosePanel();
    if (button) button->setVisible(false);
}

void HintView::Tick(float dt, bool playing) {
    if (!active) return;
    if (!playing) {
        // Hide clears active, so later ticks return early and the button stays away until the next
        // EnterRoom, even if playing turns true again.
        Hide();
        return;
    }
    clock += dt;
    // A minute of 1/60 s steps adds up a hair short of 60 in floating point.
    const bool show = cleared || clock >= double(kButtonDelay) - 1e-3;
    // The visibility test lets the fade start once; without it each frame would set the opacity
    // back to 0.
    if (button && show && !button->isVisible()) {
        button->setVisible(true);
        button->setOpacity(0);
        button->runAction(eng::FadeTo::create(0.3f, 255));
    }
}

void HintView::Hide() {
    active = false;
    ClosePanel();
    if (button) button->setVisible(false);
}

bool HintView::IsButtonShown() const {
    return active && button && button->isVisible();
}

bool HintView::TouchBegan(const eng::Vec2& ui) {
    // An open panel takes a touch anywhere, the button included, so that touch closes the hint and
    // does not open the next.
    if (openHint > 0) {
        ClosePanel();
        return true;
    }
    if (!IsButtonShown() || !ButtonArea().containsPoint(ui)) return false;
    // Hints are numbered from 1 and wrap round: with three keys, lastShown 0, 1, 2 and 3 give
    // hints 1, 2, 3 and 1.
    ShowHint(lastShown % int(keys.size()) + 1);
    return true;
}

void HintView::ShowHint(int number) {
    openHint = number;
    lastShown = number;
    if (app) {
        app->PlayEffectAsync(sound::button, false);
        std::string title = app->GetString("hintTitle");
        heading->setString(FormatTextWithInts(title, {number, int(keys.size())}));
        body->setString(app->GetString(keys[size_t(number - 1)].c_str()));
        footer->setString(app->GetString("hintClose"));
        // Reached only with an app that has settings, so a hint can be shown without being
        // recorded.
        if (CSettings* settings = app->GetSetting()) hint_record::RecordShown(*settings, roomIndex, number);
    }
    panel->setVisible(true);
}

void HintView::ClosePanel() {
    openHint = 0;
    if (panel) panel->setVisible(false);
}

/*
 * Draws the on-screen motion pad and turns touches into the state of the MotionPad it owns. Show
 * starts from a reset pad and makes it the director's motion source, or withdraws it. The touch
 * methods change the pad, and Refresh copies its state back to the sprites. dragTouch and
 * shakeTouch remember which finger holds which part, with -1 for none.
 */
#include "play/MotionPadView.h"

#include "app/GameAppBase.h"
#include "app/SpriteUnRetina.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Director.h"

namespace {

eng::Vec2 GL(const eng::Vec2& ui) {
    return eng::Director::instance().convertToGL(ui);
}

eng::Vec2 Centre(const eng::Rect& r) {
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

eng::Sprite* AddPart(eng::Node* into, const eng::Rect& art, const eng::Vec2& ui) {
    SpriteUnRetina* s = SpriteUnRetina::create("game_dot.png", art);
    if (!s) return nullptr;
    s->setScale(2);
    s->setPosition(GL(ui));
    into->addChild(s);
    return s;
}

} // namespace

// The frame under the room (y 416..480): the buttons at its left end, the well at its right, so the
// middle keeps the frame's ornament and the time attack's caption.
eng::Rect MotionPadView::WellArea() {
    return eng::Rect(254, 416, 66, 64);
}

eng::Rect MotionPadView::ShakeArea() {
    return eng::Rect(2, 418, 62, 30);
}

eng::Rect MotionPadView::TurnOverArea() {
    return eng::Rect(2, 450, 62, 30);
}

// Dragging and drawing both measure from this point. It is not quite the middle of WellArea, which
// lies at x 287.
eng::Vec2 MotionPadView::WellCentre() {
    return {288, 448};
}

MotionPadView* MotionPadView::create(GameAppBase* app) {
    auto* view = new MotionPadView(app);
    view->init();
    view->Build();
    return eng::autoreleased(view);
}

// The director holds a pointer to the pad member, which dies with this view, so it has to be
// withdrawn first.
MotionPadView::~MotionPadView() {
    Release();
}

void MotionPadView::Build() {
    well = AddPart(this, art::game_dot::motion_pad_well, WellCentre());
    handle = AddPart(this, art::game_dot::motion_pad_handle, WellCentre());
    shakeButton = AddPart(this, art::game_dot::motion_pad_shake, Centre(ShakeArea()));
    turnButton = AddPart(this, art::game_dot::motion_pad_turn, Centre(TurnOverArea()));
    setVisible(false);
    // Shaking can outlast the finger by a few samples and no touch event marks its end, so the lit
    // button has to be checked on a schedule.
    schedule([this](float) { Refresh(); }, "motion_pad");
}

void MotionPadView::Show(bool show) {
    pad.Reset();
    // Forgetting the ids means a finger still down from before no longer moves the handle or stops
    // a shake.
    dragTouch = shakeTouch = -1;
    shown = show;
    setVisible(show);
    if (shown)
        eng::Director::instance().setMotionSource(&pad);
    else
        Release();
    Refresh();
}

void MotionPadView::Release() {
    eng::Director& director = eng::Director::instance();
    // Clears the source only if it is still this pad, so a source set by someone else stays in
    // place.
    if (director.getMotionSource() == &pad) director.setMotionSource(nullptr);
}

void MotionPadView::onEnter() {
    eng::Node::onEnter();
    // onExit withdrew the pad, so a view that returns to the scene while shown has to register it
    // again.
    if (shown) eng::Director::instance().setMotionSource(&pad);
}

void MotionPadView::onExit() {
    Release();
    eng::Node::onExit();
}

bool MotionPadView::TouchBegan(int id, const eng::Vec2& ui) {
    if (!shown) return false;
    if (WellArea().containsPoint(ui)) {
        dragTouch = id;
        // Handling the press as a move makes the handle jump to the finger at once, without
        // waiting for a drag.
        TouchMoved(id, ui);
        return true;
    }
    if (ShakeArea().containsPoint(ui)) {
        shakeTouch = id;
        pad.SetShaking(true);
        Refresh();
        return true;
    }
    if (TurnOverArea().containsPoint(ui)) {
        pad.TurnOver();
        if (app) app->PlayEffectAsync(sound::button, false);
        Refresh();
        return true;
    }
    return false;
}

bool MotionPadView::TouchMoved(int id, const eng::Vec2& ui) {
    if (!shown) return false;
    if (id == dragTouch) {
        // Dividing by kTravel makes 20 points a full tilt: a touch at (298, 448) gives (0.5, 0),
        // while (328, 448) gives (2, 0), which SetHandle pulls back to (1, 0).
        pad.SetHandle((ui - WellCentre()) * (1 / kTravel));
        Refresh();
    }
    return id == dragTouch || id == shakeTouch;
}

bool MotionPadView::TouchEnded(int id) {
    if (!shown) return false;
    if (id == dragTouch) {
        // The handle stays where it was let go, as a phone stays at the angle it is held.
        dragTouch = -1;
        return true;
    }
    if (id == shakeTouch) {
        shakeTouch = -1;
        pad.SetShaking(false);
        return true;
    }
    return false;
}

void MotionPadView::Refresh() {
    if (!shown) return;
    // The position is read back from the pad, after its limit to length 1, so the handle stays
    // within 20 points of the centre however far the finger goes.
    if (handle) handle->setPosition(GL(WellCentre() + pad.Handle() * kTravel));
    if (shakeButton)
        shakeButton->setTextureRect(pad.IsShaking() ? art::game_dot::motion_pad_shake_lit
                                                    : art::game_dot::motion_pad_shake);
    if (turnButton)
        turnButton->setTextureRect(pad.IsTurnedOver() ? art::game_dot::motion_pad_turn_lit
                                                      : art::game_dot::motion_pad_turn);
}

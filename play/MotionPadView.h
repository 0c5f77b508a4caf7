#pragma once
// The on-screen motion pad in the frame under the room: a well with a handle to drag (the tilt), a
// shake button to hold and a turn-over button to tap. While shown it is the director's motion
// source, so the rooms get its samples in place of the device's sensor or the desktop's keys, each
// step, through the same accelerometer input. Touches that begin on it are its own until they end.
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "play/MotionPad.h"

class GameAppBase;

class MotionPadView : public eng::Node {
public:
    // The pad's parts, in UI points: the frame under the room is free of art that takes touches.
    static eng::Rect WellArea();
    static eng::Rect ShakeArea();
    static eng::Rect TurnOverArea();
    static eng::Vec2 WellCentre();
    // How far from the well's centre the handle's centre goes, in UI points.
    static constexpr float kTravel = 20;

    static MotionPadView* create(GameAppBase* app);
    ~MotionPadView() override;

    // Shown in a room that moves with the phone; a room entered starts upright and still.
    void Show(bool shown);
    bool IsShown() const { return shown; }
    const MotionPad& Pad() const { return pad; }

    // A touch began at the UI point: true when the pad takes it.
    bool TouchBegan(int id, const eng::Vec2& ui);
    // True when the touch is the pad's.
    bool TouchMoved(int id, const eng::Vec2& ui);
    bool TouchEnded(int id);

    void onEnter() override;
    void onExit() override;

private:
    explicit MotionPadView(GameAppBase* app) : app(app) {}
    void Build();
    void Refresh();
    void Release();

    GameAppBase* app;
    MotionPad pad;
    eng::RefPtr<eng::Sprite> well, handle, shakeButton, turnButton;
    int dragTouch = -1, shakeTouch = -1;
    bool shown = false;
};

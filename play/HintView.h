#pragma once
// The hints of the room being played: a bulb button in the frame, shown once the player has been in
// the room for a minute without clearing it (at once in a room cleared before), and a panel over the
// room with the next hint at each press, until the player touches the screen. The texts and the
// order come from hint_book; what has been seen goes into the save.
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include <set>
#include <string>
#include <vector>

class GameAppBase;

class HintView : public eng::Node {
public:
    // Seconds in the room before the button shows.
    static constexpr float kButtonDelay = 60.0f;

    static HintView* create(GameAppBase* app);

    // A room starts: the clock restarts, the panel closes; `cleared` shows the button at once.
    void EnterRoom(int roomIndex, bool cleared);
    // One frame of the room; `playing` is false once the room is solved (the button goes).
    void Tick(float dt, bool playing);
    void Hide();

    // A touch began at the UI point: true when the hints take it (the button, or closing the
    // panel); every touch of a set the hints took is kept from the room until it ends.
    bool TouchBegan(const eng::Vec2& ui);
    bool IsButtonShown() const;
    // 1.. the hint open on the panel, 0 none.
    int OpenHint() const { return openHint; }

    // The frame's button, in UI points: left of the title button.
    static eng::Rect ButtonArea();

private:
    explicit HintView(GameAppBase* app) : app(app) {}
    void Build();
    void ShowHint(int number);
    void ClosePanel();

    GameAppBase* app;
    eng::RefPtr<eng::Sprite> button;
    eng::RefPtr<eng::Node> panel;
    eng::RefPtr<eng::LabelTTF> heading, body, footer;
    std::vector<std::string> keys;
    int roomIndex = -1;
    int openHint = 0;
    int lastShown = 0;
    double clock = 0;
    bool cleared = false;
    bool active = false;
};

#pragma once
// The first scene: the splash picture, then the loading picture while the atlases and effects load,
// then a white fade to the title.
#include "app/LayerBase.h"

namespace eng {
class Scene;
}
class GameApp;

class LaunchLayer : public LayerBase {
public:
    enum State { StateIdle = 0, StateShowLoading = 1, StatePreload = 2, StateGoTitle = 3 };

    static eng::Scene* scene();
    static LaunchLayer* create();
    bool init() override;
    void update(float dt) override;
    void FadeOutEnd() { state_ = StateShowLoading; }
    int GetState() const { return state_; }

    // How many launch layers this process has made (the launch scene shows once per start).
    static int CreatedCount();

private:
    LaunchLayer() = default;
    void tickStateShowLoading();
    void tickStatePreload();
    void tickStateGoTitle();

    int state_ = StateIdle;
};

#pragma once
// The how-to screen pushed over the title: one picture explaining the game, closed from its corner.
#include "app/LayerBase.h"

class GameAppBase;

class HowtoLayer : public LayerBase {
public:
    static eng::Scene* scene();
    static HowtoLayer* create();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;

protected:
    HowtoLayer() = default;
    void Init();
    void Close();

private:
    GameAppBase* app = nullptr;
    bool pressed = false;
    bool active = true;
};

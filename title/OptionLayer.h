#pragma once
// The option screen pushed over the title: the music and sound switches, what moves the phone in the
// rooms (the device's sensor or the on-screen pad), and a hidden six-tap code in the band across the
// middle that switches the sending of scores off or on.
#include "app/LayerBase.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include <array>
#include <deque>

class CSettings;
class GameAppBase;

class OptionLayer : public LayerBase {
public:
    // The columns (0..3) of the six latest taps in the code band that switch score sending.
    static constexpr std::array<int, 6> kScoreCode = {3, 0, 3, 0, 1, 2};

    static eng::Scene* scene();
    static OptionLayer* create();

    // The switches and the label from the settings.
    void UpdateState();

    void onTouchesBegan(const eng::TouchSet& touches) override;
    void onTouchesEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;

protected:
    OptionLayer() = default;
    void Init();

private:
    void AddCodeTap(const eng::Vec2& uiPoint);
    void Close();

    GameAppBase* app = nullptr;
    CSettings* settings = nullptr;
    eng::RefPtr<eng::SpriteBatchNode> batch;
    eng::RefPtr<eng::Sprite> musicSwitch, soundSwitch, sensorChoice, padChoice;
    eng::RefPtr<eng::LabelTTF> noScoreLabel;
    bool musicAtOpen = true;
    bool soundAtOpen = true;
    int motionAtOpen = 0;
    bool active = true;
    int pressed = 0;
    std::deque<int> codeTaps;
};

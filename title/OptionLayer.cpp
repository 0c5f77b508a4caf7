/*
 * Shows the option screen and changes the player's settings by touch. A touch-down notes the
 * control it hit in pressed, the touch-up acts on it, and UpdateState then redraws the controls
 * from the settings. Switch and motion changes stay in memory until Close, which saves them if
 * they differ from the values taken in Init. Touch-downs in one band of the screen also feed a tap
 * sequence that toggles score sending.
 */
#include "title/OptionLayer.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/core/Director.h"
#include "save/CSettings.h"
#include "save/MotionSetting.h"
#include "title/TitleArt.h"
#include <algorithm>
#include <cmath>

namespace {
// In view coordinates, unlike the sprites' hit tests. It spans 8 to 40 both ways, so (24, 24) is
// its centre.
const eng::Rect kCloseUI(8, 8, 32, 32);
constexpr float kCodeBandTop = 256;
constexpr float kCodeBandBottom = 288;
constexpr float kCodeColumnWidth = 106;
enum Pressed { kNone = 0, kMusic, kSound, kClose, kSensor, kPad };
} // namespace

eng::Scene* OptionLayer::scene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(create());
    return scene;
}

OptionLayer* OptionLayer::create() {
    auto* layer = new OptionLayer();
    layer->Init();
    return eng::autoreleased(layer);
}

void OptionLayer::Init() {
    initWithColor({255, 255, 255, 255});
    setTouchEnabled(true);
    setMultiTouchEnabled(true);
    setKeypadEnabled(true);
    app = GameAppBase::shared();
    settings = app ? app->GetSetting() : nullptr;
    if (settings) {
        // The baseline for Close. A switch turned off and on again matches it, so that visit alone
        // causes no save.
        musicAtOpen = settings->settingMusic;
        soundAtOpen = settings->settingSound;
        motionAtOpen = settings->settingMotion;
    }

    eng::Sprite* picture = eng::Sprite::create("screen_option.png");
    picture->setPosition(title::UI(160, 240));
    addChild(picture, 0);
    batch = eng::SpriteBatchNode::create("system.png", 10);
    addChild(batch, 1);
    // The pictures given here are placeholders until UpdateState runs at the end of Init. Without
    // settings they stay as they are.
    musicSwitch = title::AddPlainSprite(batch, art::system::switch_on, 88, 124);
    soundSwitch = title::AddPlainSprite(batch, art::system::switch_on, 232, 124);
    sensorChoice = title::AddPlainSprite(batch, art::system::motion_sensor_on, 98, 234);
    padChoice = title::AddPlainSprite(batch, art::system::motion_pad_off, 222, 234);

    noScoreLabel = title::MakeLabel("スコア送信しない", 16, {198, 18}, true);
    // Dark on the screen's own paper: no backing is drawn for a notice that is mostly hidden.
    noScoreLabel->setColor({28, 24, 36});
    noScoreLabel->setAnchorPoint({1, 0.5f});
    noScoreLabel->setPosition(title::UI(314, 14)); // inside the frame
    addChild(noScoreLabel, 2);
    UpdateState();
}

// Changing a setting does not redraw anything by itself, so each handler calls this after its
// change.
void OptionLayer::UpdateState() {
    if (!settings) return;
    if (musicSwitch)
        musicSwitch->setTextureRect(settings->settingMusic ? art::system::switch_on
                                                           : art::system::switch_off);
    if (soundSwitch)
        soundSwitch->setTextureRect(settings->settingSound ? art::system::switch_on
                                                           : art::system::switch_off);
    if (noScoreLabel) noScoreLabel->setVisible(settings->disableSendScore);
    // Until the player chooses, the choice lit is what the device has.
    const bool pad = app && app->IsMotionPadChosen();
    if (sensorChoice)
        sensorChoice->setTextureRect(pad ? art::system::motion_sensor_off : art::system::motion_sensor_on);
    if (padChoice) padChoice->setTextureRect(pad ? art::system::motion_pad_on : art::system::motion_pad_off);
}

void OptionLayer::onTouchesBegan(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!active || !touch || !app) return;
    // Both forms of the point are needed: the sprites are tested with the engine's location, the
    // close area and the code band with the view's.
    const eng::Vec2 ui = touch->getLocationInView();
    const eng::Vec2 gl = touch->getLocation();
    if (musicSwitch && app->IsHit(musicSwitch, gl))
        pressed = kMusic;
    else if (soundSwitch && app->IsHit(soundSwitch, gl))
        pressed = kSound;
    else if (sensorChoice && app->IsHit(sensorChoice, gl))
        pressed = kSensor;
    else if (padChoice && app->IsHit(padChoice, gl))
        pressed = kPad;
    else if (kCloseUI.containsPoint(ui))
        pressed = kClose;
    // Runs whatever the tests above found, so a touch that presses a control can count for the
    // code as well.
    AddCodeTap(ui);
}

void OptionLayer::AddCodeTap(const eng::Vec2& ui) {
    if (ui.y < kCodeBandTop || ui.y > kCodeBandBottom || !settings) return;
    // An x of 100 gives column 0, 106 gives 1, 250 gives 2 and 318 gives 3. The clamp keeps a
    // touch beyond either side within 0 to 3.
    codeTaps.push_back(std::clamp(static_cast<int>(std::floor(ui.x / kCodeColumnWidth)), 0, 3));
    // Keeps only the latest taps, as many as the code is long, so a wrong tap needs no restart: it
    // drops out as more follow.
    if (codeTaps.size() > kScoreCode.size()) codeTaps.pop_front();
    if (codeTaps.size() == kScoreCode.size() &&
        std::equal(codeTaps.begin(), codeTaps.end(), kScoreCode.begin())) {
        app->PlayEffectAsync(sound::clear_jingle, false);
        settings->disableSendScore = !settings->disableSendScore;
        // Saved here because Close compares only music, sound and motion and would not notice this
        // change.
        settings->Save();
        UpdateState();
    }
}

void OptionLayer::onTouchesEnded(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!active || !touch || !app || !settings) return;
    const eng::Vec2 gl = touch->getLocation();
    // The release must land on the control that was pressed, so sliding off a switch before
    // lifting leaves it unchanged.
    if (pressed == kMusic && app->IsHit(musicSwitch, gl)) {
        app->PlayEffectAsync(sound::button, false);
        settings->settingMusic = !settings->settingMusic;
        UpdateState();
    } else if (pressed == kSound && app->IsHit(soundSwitch, gl)) {
        // Switched first, so turning effects off is silent and turning them on is heard.
        settings->settingSound = !settings->settingSound;
        app->PlayEffectAsync(sound::button, false);
        UpdateState();
    } else if ((pressed == kSensor && app->IsHit(sensorChoice, gl)) ||
               (pressed == kPad && app->IsHit(padChoice, gl))) {
        app->PlayEffectAsync(sound::button, false);
        // Stored even when that choice is already lit, since UpdateState may be showing what the
        // device has rather than a choice the player made.
        settings->settingMotion = pressed == kPad ? motion_setting::kOnScreen : motion_setting::kSensor;
        UpdateState();
    } else if (pressed == kClose) {
        // The release point is not tested here: a touch that began in the corner closes the screen
        // wherever it ends.
        Close();
    }
    // Cleared after each handled release, so a later one cannot repeat the action without a new
    // press.
    pressed = kNone;
}

// Uses app and settings unchecked; both callers test them first.
void OptionLayer::Close() {
    app->PlayEffectAsync(sound::button, false);
    if (settings->settingMusic != musicAtOpen || settings->settingSound != soundAtOpen ||
        settings->settingMotion != motionAtOpen)
        settings->Save();
    eng::Director::instance().popScene();
    // From here on touches and GoBack are ignored, so the scene cannot be popped a second time by
    // this layer.
    active = false;
}

bool OptionLayer::GoBack() {
    if (active && app && settings) {
        // Drops a press still held, so that only the close takes effect.
        pressed = kNone;
        Close();
    }
    return true;
}

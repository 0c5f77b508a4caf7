/*
 * Plays the house scene and then the ending screen on the room states that the base class steps
 * through. A tap on the door opens it, the player walks in, and after a delay tickStateInitClear
 * works out the total time, stores and reports it, and builds the ending from sprites and labels
 * that start transparent and fade in on timers. What it shows depends on whether a complete clear
 * was stored before and on the mode of the run, which is read from the parent node. The back
 * button, once fully faded in, ends the room.
 */
#include "rooms/RoomProcEND.h"

#include "app/GameAppBase.h"
#include "app/ScoreReport.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "rooms/PlayRun.h"
#include "save/CSettings.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Full-width hyphen-minus U+FF0D, shown where a best time is missing.
const char* const kNoTime = "\xEF\xBC\x8D\xEF\xBC\x8D:\xEF\xBC\x8D\xEF\xBC\x8D'\xEF\xBC\x8D\xEF\xBC\x8D";

// Times are whole hundredths of a second: 12345 gives 02:03'45. Minutes wrap at 100, so 600000
// reads 00:00'00. The time takes 8 characters, which leaves 55 bytes for the prefix before the
// text is cut.
std::string FormatTime(const char* prefix, int t) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%02d:%02d'%02d", prefix, (t % 600000) / 6000, (t % 6000) / 100,
                  t % 100);
    return text;
}

// The name is kept as a bare pointer until the callback runs, seconds later, so it must outlive
// the action; pass constants such as those in sound::.
eng::FiniteTimeAction* PlayEffectLater(GameAppBase* app, const char* name) {
    return eng::CallFunc::create([app, name] { app->PlayEffectAsync(name, false); });
}
} // namespace

RoomProcEND::RoomProcEND(eng::Node* parent) : RoomProcBase(parent) {
    Init();
}

// Labels hang on the parent rather than on batchEnd, so they are removed one by one. A texture is
// taken off the update list before its node goes.
RoomProcEND::~RoomProcEND() {
    for (auto& label : labels) {
        if (label->getTexture()) DeleteUpdateNeedTexture(label->getTexture());
        label->removeFromParentAndCleanup(true);
    }
    labels.clear();
    if (batchEnd) {
        DeleteUpdateNeedTexture(batchEnd->getTexture());
        batchEnd->removeFromParentAndCleanup(true);
    }
}

// Needs batchEnd, so it can be called only after Init has made it. One picture pixel covers 2
// points.
SpriteUnRetina* RoomProcEND::AddEndSprite(const eng::Rect& rect, const eng::Vec2& ui, int z) {
    SpriteUnRetina* s = SpriteUnRetina::createWithTexture(batchEnd->getTexture(), rect);
    s->setScale(2);
    s->setPosition(UIToGL(ui));
    batchEnd->addChild(s, z);
    return s;
}

// The label starts invisible, and the caller must run a fade to show it. It is also kept in labels
// so that the destructor can remove it.
eng::LabelBMFont* RoomProcEND::AddLabel(const std::string& text, const eng::Vec2& ui) {
    eng::LabelBMFont* label = eng::LabelBMFont::create(
        text, "dot_font.fnt", eng::LabelBMFont::kAutomaticWidth, eng::TextAlignment::Center);
    label->setPosition(UIToGL(ui));
    label->setScale(eng::Director::instance().getContentScaleFactor() * 2);
    label->setOpacity(0);
    parent->addChild(label, 10);
    if (label->getTexture()) AddUpdateNeedTexture(label->getTexture());
    labels.emplace_back(label);
    return label;
}

void RoomProcEND::Init() {
    RoomProcBase::Init();
    batchEnd = eng::SpriteBatchNode::create("system_dot.png", 120);
    AddUpdateNeedTexture(batchEnd->getTexture());
    // The batch lies at 9 and labels at 10, so text stays above the panels even though those have
    // z 500 inside the batch.
    parent->addChild(batchEnd, 9);
    AddEndSprite(art::system_dot::ending_background, {160, 240}, 0);
    AddEndSprite(art::system_dot::ending_house, {160, 204}, 0);
    // The tag line's ribbon, cut from the title picture.
    AddEndSprite({30, 40, 100, 10}, {160, 42}, 0);
    door->setPosition(UIToGL(160, 230));
    player->SetPosition(UIToGL(271, 232));
    state = StatePlay;
}

void RoomProcEND::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (touches.empty()) return;
    if (app->IsHit(door, touches.front()->getLocation(), kDoorTolerance)) OpenDoor();
}

void RoomProcEND::tickStateInitMoveToDoor() {
    eng::Vec2 doorPos = door->getPosition();
    // From x 271 to x 160 this is 111 points, and 111 * 0.1875 * 0.05 makes a walk of about 1.04
    // s.
    float distance = std::fabs(player->GetPosition().x - doorPos.x);
    player->AddActionWait(CharInfoPlayer::kFront, 0.5f);
    player->AddActionMove(CharInfoPlayer::kLeft, distance * 0.1875f * 0.05f,
                          eng::Vec2(doorPos.x, doorPos.y - 2));
    LeaveThroughDoor();
}

void RoomProcEND::tickStateMoveToDoor() {
    if (!player->IsEndAction()) return;
    // One second longer than the common kClearDelay.
    clearDelay = 1.45f;
    state = StateInitClear;
}

// Gives the run's time in hundredths of a second. A parent that is not a PlayRun leaves mode at
// -1, so the result is 0 and layer is not touched.
int RoomProcEND::TotalTime() const {
    auto* layer = dynamic_cast<const PlayRun*>(parent);
    int mode = layer ? layer->GetMode() : -1;
    if (mode == PlayRun::kModeTimeAttack) {
        // The clock counts seconds and is capped before the conversion, which drops the rest:
        // 83.456 s becomes 8345.
        return static_cast<int>(std::min(layer->GetTotalClock(), PlayRun::kClockCap) * 100);
    }
    // A normal run adds up the stored first clear times of the rooms instead of reading a clock.
    if (mode == PlayRun::kModeNormal) {
        const CSettings* settings = app->GetSetting();
        int sum = 0;
        for (int t : settings->firstClearTimeRoom) sum += t;
        return sum;
    }
    return 0;
}

// Counts down, then does its work in one tick, since it ends in StateClear.
void RoomProcEND::tickStateInitClear(float dt) {
    clearDelay -= dt;
    if (clearDelay > 0) return;
    clearDelay = 0;

    CSettings* settings = app->GetSetting();
    auto* layer = dynamic_cast<const PlayRun*>(parent);
    const bool timeAttack = layer && layer->GetMode() == PlayRun::kModeTimeAttack;
    const int t = TotalTime();
    // Must be read before firstClearTime is filled in on the next line, as 0 there means no
    // complete clear yet. A total of 0 leaves it at 0, so the next ending counts as the first
    // again.
    const bool firstComplete = settings->firstClearTime == 0;
    if (firstComplete) settings->firstClearTime = t;
    const bool showTime = firstComplete || timeAttack;
    // The best times are updated before saving and sending, so both use the new values, and so
    // does the top-three list below.
    settings->UpdateBestClearTime(t);
    settings->Save();
    SendScoreReport(app->GetSocketManager(), settings, settings->bestClearTime, settings->firstClearTime,
                    settings->room22CoinTotal);
    app->PlayBackgroundMusic(sound::ending_music, false);

    SpriteUnRetina* title = AddEndSprite(art::system_dot::ending_title, {160, 96}, 0);
    title->setOpacity(0);
    title->runAction(eng::FadeTo::create(0.25f, 255));

    // A repeated normal run shows no time of its own, just the list of best times.
    if (showTime) {
        std::string caption;
        app->GetString("EndingClearTime", caption);
        if (caption.empty()) caption = "CLEAR TIME";
        AddLabel(FormatTime((caption + " ").c_str(), t), {160, 296})
            ->runAction(eng::FadeTo::create(0.25f, 255));
    }

    if (firstComplete) {
        SpriteUnRetina* picture = AddEndSprite(art::system_dot::ending_message_panel, {160, 368}, 500);
        picture->setOpacity(0);
        // Panel, sound and texts share the 7.75 s wait so that they appear together; change the
        // waits together.
        picture->runAction(
            eng::Sequence::create({eng::DelayTime::create(7.75f), PlayEffectLater(app, sound::ending_sparkle),
                                   eng::FadeTo::create(0.15f, 255)}));
        const char* keys[2] = {"EndingMessage1", "EndingMessage2"};
        const float ys[2] = {355, 378};
        for (int i = 0; i < 2; ++i) {
            std::string text;
            app->GetString(keys[i], text);
            AddLabel(text, {160, ys[i]})
                ->runAction(
                    eng::Sequence::create({eng::DelayTime::create(7.75f), eng::FadeTo::create(0.15f, 255)}));
        }
    } else {
        SpriteUnRetina* picture = AddEndSprite(art::system_dot::ending_best_panel, {160, 369}, 500);
        picture->setOpacity(0);
        picture->runAction(
            eng::Sequence::create({eng::DelayTime::create(7.75f), PlayEffectLater(app, sound::ending_sparkle),
                                   eng::FadeTo::create(0.2f, 255)}));
        // Rows stand 32 points apart, at y 334, 366 and 398. A stored 0 means no time yet and
        // shows the dashes.
        for (int i = 0; i < 3; ++i) {
            int best = settings->bestClearTimeTop3[i];
            std::string text = best > 0 ? FormatTime("", best) : kNoTime;
            AddLabel(text, {191, 334.0f + 32 * i})
                ->runAction(
                    eng::Sequence::create({eng::DelayTime::create(7.75f), eng::FadeTo::create(0.2f, 255)}));
        }
    }

    // Comes in after the panel and reaches full opacity at about 8.65 s. Until then
    // TouchesBeganStateClear ignores it, because it asks for an opacity of exactly 255.
    backButton = AddEndSprite(art::system_dot::ending_back_button, {160, 449}, 500);
    backButton->setOpacity(0);
    backButton->runAction(
        eng::Sequence::create({eng::DelayTime::create(8.5f), PlayEffectLater(app, sound::ending_sparkle),
                               eng::FadeTo::create(0.15f, 255)}));
    state = StateClear;
}

void RoomProcEND::TouchesBeganStateClear(const eng::TouchSet& touches) {
    if (touches.empty() || !backButton || backButton->getOpacity() != 255) return;
    if (app->IsHit(backButton, touches.front()->getLocation())) {
        backButton->setTextureRect(art::system_dot::ending_back_button_pressed);
        buttonPressed = 1;
    }
}

// The press counts if the finger went down on the button and also lifts on it; sliding off before
// lifting cancels it. Either way the normal picture comes back and the press is forgotten.
void RoomProcEND::TouchesEndedStateClear(const eng::TouchSet& touches) {
    if (!backButton) return;
    if (buttonPressed && !touches.empty() && app->IsHit(backButton, touches.front()->getLocation())) {
        app->PlayEffectAsync(sound::button, false);
        state = StateWaitDelete;
    }
    backButton->setTextureRect(art::system_dot::ending_back_button);
    buttonPressed = 0;
}

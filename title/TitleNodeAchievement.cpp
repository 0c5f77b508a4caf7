/*
 * Shows two record times with their medals and, where Game Center is available, a leaderboard
 * button. Init builds the labels empty and the medals hidden, then UpdateAchievement fills them
 * from the settings and can be called again when the times change. The touch handlers share the
 * pressed flag: ToucheBegan sets it, a sideways move drops it, and ToucheEnded uses it up.
 */
#include "title/TitleNodeAchievement.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "save/CSettings.h"
#include "title/TitleArt.h"
#include "title/TitleRules.h"
#include <cmath>

namespace {
// The medal of each grade of the best time (title::BestTimeGrade), best first.
constexpr eng::Rect kMedals[3] = {art::system::medal_gold, art::system::medal_silver,
                                  art::system::medal_bronze};
const eng::Size kLabelBox(198, 18);
constexpr float kPanelY[2] = {96, 154};
constexpr float kCaptionY[2] = {76, 134};
const char* const kCaptionKeys[2] = {"AchievementFirstClearTime", "AchievementBestClearTime"};
const char* const kCaptionFallbacks[2] = {"First clear time", "Best clear time"};
} // namespace

TitleNodeAchievement* TitleNodeAchievement::create() {
    auto* page = new TitleNodeAchievement();
    page->Init();
    return eng::autoreleased(page);
}

void TitleNodeAchievement::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 30);
    AddUpdateNeedTexture(dotBatch->getTexture());
    addChild(dotBatch, 0);
    title::AddDotSprite(dotBatch, art::system_dot::header_achievements, 160, 32);

    for (int i = 0; i < 2; ++i) {
        title::AddPlainSprite(systemBatch, art::system::achievement_panel, 160, kPanelY[i]);
        eng::LabelTTF* caption =
            title::MakeLabel(title::TextOr(kCaptionKeys[i], kCaptionFallbacks[i]), 16, kLabelBox, true);
        // Anchored at its top left corner, the box runs from 84 to 84 + 198 = 282, and the
        // right-aligned text ends there.
        caption->setAnchorPoint({0, 1});
        caption->setPosition(title::UI(84, kCaptionY[i]));
        addChild(caption, 10);
        valueLabels[i] = title::MakeLabel("", 16, kLabelBox, true);
        valueLabels[i]->setAnchorPoint({0, 1});
        valueLabels[i]->setColor({0, 0, 0});
        valueLabels[i]->setPosition(title::UI(84, kPanelY[i]));
        addChild(valueLabels[i], 10);
        badges[i] = title::AddPlainSprite(systemBatch, art::system::medal_gold, 56, kPanelY[i]);
        badges[i]->setVisible(false);
    }

    // Elsewhere the button stays null, so ToucheBegan can't register a press.
    if (app && app->IsGameCenterAvailable()) {
        leaderboardButton = eng::Sprite::create("game_center_button.png");
        leaderboardButton->setPosition(title::UI(160, 212));
        // The opacity doubles as the enabled flag: ToucheBegan takes a press only at 255, so a
        // button dimmed to 76 does not react.
        leaderboardButton->setOpacity(app->IsInternetConnection() ? 255 : 76);
        addChild(leaderboardButton, 2);
    }
    UpdateAchievement();
}

void TitleNodeAchievement::UpdateAchievement() {
    CSettings* settings = app ? app->GetSetting() : nullptr;
    // Without settings both times count as 0, which earns no first-clear medal.
    const int times[2] = {settings ? settings->firstClearTime : 0, settings ? settings->bestClearTime : 0};
    for (int i = 0; i < 2; ++i)
        if (valueLabels[i]) valueLabels[i]->setString(title::FormatRecordTime(times[i]));

    // The first clear has a single grade: any time above 0 earns gold.
    if (badges[0] && times[0] > 0) {
        badges[0]->setTextureRect(art::system::medal_gold);
        badges[0]->setVisible(true);
    }
    const int grade = title::BestTimeGrade(times[1]);
    // Grades 0, 1 and 2 pick gold, silver and bronze; the check keeps any other value from
    // indexing past kMedals.
    if (badges[1] && grade >= 0 && grade < 3) {
        badges[1]->setTextureRect(kMedals[grade]);
        badges[1]->setVisible(true);
    }
}

// Only remembers the press; the action waits for ToucheEnded, and the result is false even on a
// hit. The start point is kept in view coordinates, the system ToucheMoved measures in, while the
// hit test uses the other one.
bool TitleNodeAchievement::ToucheBegan(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    touchStart = touch->getLocationInView();
    if (leaderboardButton && app && app->IsHit(leaderboardButton, touch->getLocation()) &&
        leaderboardButton->getOpacity() == 255)
        pressed = true;
    return false;
}

bool TitleNodeAchievement::ToucheMoved(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    // Only sideways travel counts, so a vertical move keeps the press. Once dropped, the press
    // does not return when the finger comes back, as only ToucheBegan sets it.
    if (std::fabs(touch->getLocationInView().x - touchStart.x) >= title::kPressSlop) {
        pressed = false;
        return false;
    }
    return true;
}

bool TitleNodeAchievement::ToucheEnded(const eng::TouchSet&) {
    const bool wasPressed = pressed;
    // Cleared before any early return, so one press can open the leaderboard only once.
    pressed = false;
    if (!wasPressed || !app) return false;
    app->PlayEffectAsync(sound::button, false);
    app->ShowLeaderboard();
    return true;
}

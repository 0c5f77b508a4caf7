/*
 * Shows three category buttons and opens the matching site page through the app's pop-up. A press
 * is remembered in pressedButton and shown by a grey tint; Release undoes both, whether the touch
 * ends, is cancelled or turns into a scroll. The touch handlers always return false, so the pager
 * still sees the same touch and can start a drag from a button.
 */
#include "title/TitleNodeFernwildGames.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "protocol/DownloadNames.h"
#include "title/TitleArt.h"

namespace {
const char* const kCategories[] = {"/app/category/rpg/", "/app/category/casual/", "/app/category/idling/"};
const eng::Color3B kPressedColour{128, 128, 128};
const eng::Color3B kWhite{255, 255, 255};
} // namespace

TitleNodeFernwildGames* TitleNodeFernwildGames::create() {
    auto* page = new TitleNodeFernwildGames();
    page->Init();
    return eng::autoreleased(page);
}

std::string TitleNodeFernwildGames::CategoryURL(int button) {
    // An index outside 0..2 gives an empty string.
    if (button < 0 || button >= kButtons) return {};
    return ads::GamesSiteHost() + kCategories[button];
}

void TitleNodeFernwildGames::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    dotBatch = eng::SpriteBatchNode::create("system_dot.png", 20);
    AddUpdateNeedTexture(dotBatch->getTexture());
    addChild(dotBatch, 0);
    title::AddDotSprite(dotBatch, art::system_dot::header_more_games, 160, 32);
    GameAppBase* app = GameAppBase::current();
    // The other languages' button art lies 112 lower in the sheet: button 1 is cut from y 252 for
    // Japanese and from 364 otherwise, also when there is no app.
    const float offset = app && app->IsLangJapanese() ? 0 : 112;
    for (int i = 0; i < kButtons; ++i)
        buttons[static_cast<size_t>(i)] =
            title::AddDotSprite(dotBatch, {336, 216 + 36.0f * static_cast<float>(i) + offset, 128, 32}, 160,
                                120 + 80.0f * static_cast<float>(i));
}

int TitleNodeFernwildGames::ButtonAt(const eng::Vec2& glPoint) const {
    GameAppBase* app = GameAppBase::current();
    if (!app) return -1;
    const eng::Rect margin(-kButtonMargin, -kButtonMargin, 2 * kButtonMargin, 2 * kButtonMargin);
    // Where enlarged rectangles share a point, the lowest index wins.
    for (int i = 0; i < kButtons; ++i)
        if (buttons[static_cast<size_t>(i)] && app->IsHit(buttons[static_cast<size_t>(i)], glPoint, margin))
            return i;
    return -1;
}

bool TitleNodeFernwildGames::ToucheBegan(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    const int button = ButtonAt(touch->getLocation());
    if (button < 0) return false;
    // Restores a button still lit from an earlier press before pressedButton is overwritten.
    Release();
    pressedButton = button;
    buttons[static_cast<size_t>(button)]->setColor(kPressedColour);
    return false;
}

bool TitleNodeFernwildGames::ToucheEnded(const eng::TouchSet& touches) {
    eng::Touch* touch = title::PickTouch(touches);
    // Copied first because Release resets it to -1. Releasing before the checks below means that
    // no early return leaves a button lit.
    const int pressed = pressedButton;
    Release();
    GameAppBase* app = GameAppBase::current();
    if (!touch || pressed < 0 || !app) return false;
    // The enlarged rectangles of neighbours overlap: the pressed button's own one decides.
    const eng::Rect margin(-kButtonMargin, -kButtonMargin, 2 * kButtonMargin, 2 * kButtonMargin);
    if (app->IsHit(buttons[static_cast<size_t>(pressed)], touch->getLocation(), margin))
        app->OpenURLPopup(CategoryURL(pressed).c_str());
    return false;
}

void TitleNodeFernwildGames::ScrollStart() {
    // Once the press is forgotten, lifting the finger after a drag opens nothing.
    Release();
}

void TitleNodeFernwildGames::Release() {
    if (pressedButton >= 0 && buttons[static_cast<size_t>(pressedButton)])
        buttons[static_cast<size_t>(pressedButton)]->setColor(kWhite);
    pressedButton = -1;
}

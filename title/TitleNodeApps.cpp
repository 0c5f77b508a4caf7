/*
 * Fills a page with randomly ordered app icons and opens the store entry of the one tapped. A
 * small state machine driven by tick runs it: wait, build the grid, idle, and after a tap a second
 * short wait before the store opens. Both waits share one timer, so it is reset on each change of
 * state. BuildGrid fills the icons and the app list in the same slot order, which is how a touched
 * icon leads to its store data. Touches count only while idle.
 */
#include "title/TitleNodeApps.h"

#include "ads/CAppInfoDownloadManager.h"
#include "ads/views/IconSprite.h"
#include "app/GameAppBase.h"
#include "assetgen/Sounds.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "online/SocketManager.h"
#include "title/TitleArt.h"

#include <cstdlib>

TitleNodeApps* TitleNodeApps::create() {
    auto* page = new TitleNodeApps();
    page->Init();
    return eng::autoreleased(page);
}

namespace {
constexpr float kIconSize = 62;
constexpr float kNameWidth = 74; // the slot's pitch less a gap
} // namespace

// Slots run left to right, then down, three to a row, 76 points apart. Slot 7 is column 1, row 2,
// which gives (130, 238).
eng::Vec2 TitleNodeApps::SlotOrigin(int slot) {
    const int column = slot % 3, row = slot / 3;
    return {54.0f + 76.0f * static_cast<float>(column), 86.0f + 76.0f * static_cast<float>(row)};
}

void TitleNodeApps::Init() {
    TitleNodeBase::Init();
    enableShowAd = true;
    app = GameAppBase::current();
    eng::Sprite* frame = eng::Sprite::create("apps_frame.png");
    frame->setPosition(title::UI(160, 212));
    addChild(frame, 0);
    messageLabel = eng::LabelTTF::create("", "Arial", 16, {240, 40}, eng::TextAlignment::Center,
                                         eng::TextVAlignment::Center);
    messageLabel->setColor({76, 72, 92});
    messageLabel->setPosition(title::UI(160, 212));
    messageLabel->setVisible(false);
    addChild(messageLabel.get(), 1);
    if (app && app->IsInternetConnection()) {
        std::string name;
        app->GetString("adFileName1", name);
        // An empty result or the key itself means there is no strip name to load.
        if (!name.empty() && name != "adFileName1") {
            if (eng::Sprite* strip = eng::Sprite::create(name); strip->getTexture()) {
                const eng::Size win = eng::Director::instance().getWinSize();
                // The anchor is the strip's bottom centre, so the UI point at the full window
                // height rests it on the lower screen edge.
                strip->setAnchorPoint({0.5f, 0});
                strip->setPosition(title::UI(win.width / 2, win.height));
                addChild(strip, 3);
            }
        }
    }
    CAppInfoDownloadManager* downloads = app ? app->GetAppInfoDownloadManager() : nullptr;
    // With an idle download manager the build waits the full 0.5 s; otherwise the timer starts at
    // 0.25 and half of the wait is left.
    timer = downloads && downloads->IsStateIdle() ? 0 : 0.25f;
    state = kStateWaitBuild;
}

void TitleNodeApps::tick(float dt) {
    if (state == kStateWaitBuild) {
        tickStateWaitBuild(dt);
    } else if (state == kStateWaitOpen) {
        tickStateWaitOpen(dt);
    } else {
        // Reached only when idle, so the grid cannot be rebuilt while a store opening is pending
        // and the chosen slot keeps meaning the same app.
        CAppInfoDownloadManager* downloads = app ? app->GetAppInfoDownloadManager() : nullptr;
        if (downloads && downloads->GetContentSerial() != builtSerial) {
            // Something arrived: rebuild only when it changes which apps can be shown.
            builtSerial = downloads->GetContentSerial();
            std::vector<int> enabled;
            downloads->GetEnableAppInfoIndex(enabled);
            if (enabled != builtIndices) BuildGrid();
        }
        UpdateMessage();
    }
}

void TitleNodeApps::UpdateMessage() {
    const bool empty = apps.empty();
    CAppInfoDownloadManager* downloads = app ? app->GetAppInfoDownloadManager() : nullptr;
    const char* key = nullptr;
    if (empty) {
        if (!app || !app->IsInternetConnection())
            key = "appsOffline";
        else
            key = downloads && !downloads->IsStateIdle() ? "avatarText8" : "appsEmpty";
    }
    // Runs on every idle tick, so an unchanged key returns before the label is touched. Comparing
    // pointers is enough because each key comes from a single literal above, and the initial null
    // matches the hidden label.
    if (key == messageKey) return;
    messageKey = key;
    if (!messageLabel) return;
    messageLabel->setVisible(key != nullptr);
    if (key && app) messageLabel->setString(app->GetString(key));
}

void TitleNodeApps::tickStateWaitBuild(float dt) {
    timer += dt;
    if (timer < kBuildDelay) return;
    timer = 0;
    BuildGrid();
    state = kStateIdle;
    UpdateMessage();
}

// Throws the old grid away and draws a new one. Apps are picked at random without repeats until
// the 12 slots are full or none remain. Icons and names are indexed by slot, while badges are a
// plain list because a slot may have none.
void TitleNodeApps::BuildGrid() {
    // The nodes are taken off the page first; clearing the arrays alone would only drop our
    // references and leave the old icons on show.
    for (auto& icon : icons)
        if (icon) icon->removeFromParentAndCleanup(true);
    for (auto& badge : badges) badge->removeFromParentAndCleanup(true);
    for (auto& name : names)
        if (name) name->removeFromParentAndCleanup(true);
    names = {};
    icons = {};
    badges.clear();
    apps.clear();

    CAppInfoDownloadManager* downloads = app ? app->GetAppInfoDownloadManager() : nullptr;
    builtSerial = downloads ? downloads->GetContentSerial() : -1;
    std::vector<int> remaining;
    if (downloads) downloads->GetEnableAppInfoIndex(remaining);
    // Copied before the picks below empty the list, and in the manager's order, so tick can
    // compare it with a fresh list despite the shuffled grid.
    builtIndices = remaining;
    int slot = 0;
    while (slot < kSlots && !remaining.empty()) {
        // The random value is scaled to the list: 0.5 with 5 apps left gives 2.5, cut to index 2.
        // The upper limit keeps a value of 1 from pointing past the end.
        const auto pick =
            std::min(static_cast<size_t>(eng::RandomUnit() * static_cast<double>(remaining.size())),
                     remaining.size() - 1);
        const int index = remaining[pick];
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(pick));
        std::string iconFile;
        downloads->GetAppIconFileName(index, iconFile);
        eng::Sprite* icon = ads::CreateIconSprite(iconFile);
        // The app has already left the list but the slot is not advanced, so the next pick takes
        // this place and the grid has no hole.
        if (!icon) continue;
        const eng::Vec2 at = SlotOrigin(slot);
        icon->setAnchorPoint({0, 1});
        icon->setPosition(title::UI(at.x, at.y));
        addChild(icon, 2);
        icons[static_cast<size_t>(slot)] = icon;
        if (eng::Sprite* badge = eng::Sprite::create("pr_badge.png"); badge->getTexture()) {
            // At its own size: a pixel badge scaled by a fraction loses rows of its letters.
            badge->setPosition(title::UI(at.x + 12, at.y + 8));
            addChild(badge, 3);
            badges.emplace_back(badge);
        }
        // app needs no check here: the list can only have entries when downloads was obtained
        // through it.
        if (const std::string name = downloads->GetAppName(index, app->IsLangJapanese()); !name.empty()) {
            // In the gap under the icon, at the pixel font's own size, cut to the slot's width.
            eng::LabelTTF* label = eng::LabelTTF::create(
                name, "Arial", 8, {kNameWidth, 10}, eng::TextAlignment::Center, eng::TextVAlignment::Top);
            label->setEllipsis(true);
            label->setColor({76, 72, 92});
            label->setAnchorPoint({0.5f, 1});
            // The label starts 64 points below the slot's top and is 10 high, so it ends at 74,
            // just short of the next row at 76.
            label->setPosition(title::UI(at.x + kIconSize / 2, at.y + kIconSize + 2));
            addChild(label, 2);
            names[static_cast<size_t>(slot)] = label;
        }
        AppInfo info;
        std::string number;
        downloads->GetAppInfo(index, number, info.storeId);
        info.appNumber = std::atoi(number.c_str());
        downloads->GetAppURL(index, info.appUrl);
        // Appended only together with the slot's advance, which keeps apps[n] the app shown in
        // slot n.
        apps.push_back(std::move(info));
        ++slot;
    }
}

void TitleNodeApps::tickStateWaitOpen(float dt) {
    timer += dt;
    if (timer < kOpenDelay) return;
    // chosenSlot counts from 1, so entry chosenSlot - 1 is the app; the range check also rules out
    // kNoSlot.
    if (app && chosenSlot >= 1 && chosenSlot <= static_cast<int>(apps.size())) {
        const AppInfo& info = apps[static_cast<size_t>(chosenSlot - 1)];
        app->OpenAppStore(info.storeId.c_str(), info.appUrl.c_str());
    }
    state = kStateIdle;
}

// Counts from 1 so that 0 can stand for no hit. Slots without an icon are skipped.
int TitleNodeApps::SlotAt(const eng::Vec2& glPoint) const {
    if (!app) return kNoSlot;
    for (int i = 0; i < kSlots; ++i)
        if (const auto& icon = icons[static_cast<size_t>(i)]; icon && app->IsHit(icon.get(), glPoint))
            return i + 1;
    return kNoSlot;
}

// Remembers the slot under the finger for ToucheEnded to compare. The result is false even when an
// icon was hit.
bool TitleNodeApps::ToucheBegan(const eng::TouchSet& touches) {
    if (state != kStateIdle) return false;
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    pressedSlot = SlotAt(touch->getLocation());
    return false;
}

bool TitleNodeApps::ToucheEnded(const eng::TouchSet& touches) {
    if (state != kStateIdle) return false;
    eng::Touch* touch = title::PickTouch(touches);
    // The press is cleared before the checks, so a release that fails them leaves nothing behind
    // for the next touch.
    const int pressed = pressedSlot;
    pressedSlot = kNoSlot;
    // The finger has to lift over the icon it went down on; sliding off or onto another icon
    // cancels the tap.
    if (!touch || pressed == kNoSlot || SlotAt(touch->getLocation()) != pressed) return false;
    if (pressed > static_cast<int>(apps.size())) return false;
    if (app) app->PlayEffectAsync(sound::button);
    if (GameAppBase* game = GameAppBase::shared())
        if (SocketManager* reports = game->GetSocketManager())
            reports->SendAppIconClick(0, apps[static_cast<size_t>(pressed - 1)].appNumber);
    timer = 0;
    chosenSlot = pressed;
    // Leaving the idle state makes both touch handlers ignore further taps, so a quick second tap
    // cannot open or report another app during the wait.
    state = kStateWaitOpen;
    return false;
}

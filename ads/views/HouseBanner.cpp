/*
 * Builds the strip's banner in one pass: the plate, then the icon, which decides whether there is
 * a banner at all, then the optional badge and name, and last the number and store data the
 * getters hand out. create releases a failed build, so a caller gets a finished, autoreleased
 * banner or null.
 */
#include "ads/views/HouseBanner.h"

#include "ads/CAppInfoDownloadManager.h"
#include "ads/views/IconSprite.h"

#include <cstdlib>

namespace {
constexpr float kIconScale = 0.625f; // the 62-point icon drawn 40 high with a margin in the strip
constexpr float kIconCentreX = 36;
constexpr float kNameLeft = 70;
const eng::Color4B kPlate{40, 36, 52, 255};
const eng::Color3B kNameColour{250, 250, 240};
} // namespace

HouseBanner* HouseBanner::create(const CAppInfoDownloadManager& downloads, int appIndex, bool japanese) {
    auto* banner = new HouseBanner();
    if (!banner->Build(downloads, appIndex, japanese)) {
        banner->release();
        return nullptr;
    }
    return eng::autoreleased(banner);
}

bool HouseBanner::Build(const CAppInfoDownloadManager& downloads, int index, bool japanese) {
    if (!initWithColor(kPlate, kWidth, kHeight)) return false;
    std::string iconFile;
    downloads.GetAppIconFileName(index, iconFile);
    eng::Sprite* icon = ads::CreateIconSprite(iconFile);
    // Only the plate and the icon can fail the build. A missing badge or title is just left out.
    if (!icon) return false;
    icon->setScale(kIconScale);
    icon->setPosition({kIconCentreX, kHeight / 2});
    addChild(icon, 1);
    if (eng::Sprite* badge = eng::Sprite::create("pr_badge.png"); badge->getTexture()) {
        // At its own size, over the icon's top left corner, as on the Other Apps page.
        badge->setPosition({kIconCentreX - 14, kHeight - 12});
        addChild(badge, 2);
    }
    if (const std::string title = downloads.GetAppName(index, japanese); !title.empty()) {
        // The box is 320 - 70 - 8 = 242 points wide and 42 high. A title too long for it ends in
        // an ellipsis.
        const eng::Size box(kWidth - kNameLeft - 8, kHeight - 8);
        eng::LabelTTF* label = eng::LabelTTF::create(title, "Arial", 16, box, eng::TextAlignment::Left,
                                                     eng::TextVAlignment::Center);
        label->setEllipsis(true);
        label->setColor(kNameColour);
        // Anchored at the middle of its left edge, so kNameLeft is where the text box starts.
        label->setAnchorPoint({0, 0.5f});
        label->setPosition({kNameLeft, kHeight / 2});
        addChild(label, 1);
        name = label;
    }
    appIndex = index;
    std::string number;
    downloads.GetAppInfo(index, number, storeId);
    // atoi turns an empty or non-numeric entry into 0, the same as the field's default.
    appNumber = std::atoi(number.c_str());
    downloads.GetAppURL(index, appUrl);
    return true;
}

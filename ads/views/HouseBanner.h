#pragma once
// Our own cross-promotion banner for the ad strip of a host that draws no third-party banner: one app
// of the app list on a plate the strip's size, its icon, "PR" badge and name. Built only from an app
// whose icon is on disk, so the strip shows a real app or nothing.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <string>

class CAppInfoDownloadManager;

class HouseBanner : public eng::LayerColor {
public:
    static constexpr float kWidth = 320;
    static constexpr float kHeight = 50;

    // Null when the entry at appIndex has no icon on disk.
    static HouseBanner* create(const CAppInfoDownloadManager& downloads, int appIndex, bool japanese);

    int GetAppIndex() const { return appIndex; }
    int GetAppNumber() const { return appNumber; }
    const std::string& GetStoreId() const { return storeId; }
    const std::string& GetAppUrl() const { return appUrl; }
    // Empty when the app list names none.
    std::string GetName() const { return name ? name->getString() : std::string(); }

protected:
    HouseBanner() = default;

private:
    bool Build(const CAppInfoDownloadManager& downloads, int index, bool japanese);

    int appIndex = -1;
    int appNumber = 0;
    std::string storeId, appUrl;
    eng::RefPtr<eng::LabelTTF> name;
};

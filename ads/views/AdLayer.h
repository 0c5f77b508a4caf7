#pragma once
// The bottom ad strip of the title screen. Online it asks the host for the banner of the network the
// mediation manager chose and rotates the network every 15 seconds; on a host that draws no banner it
// shows our house banner (one app of the app list, another at each rotation) or nothing. Offline it
// shows our own picture.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <vector>

class GameAppBase;
class HouseBanner;

class AdLayer : public eng::LayerColor {
public:
    enum BannerState { kBannerHidden = 0, kBannerRequested = 1, kBannerShown = 2 };
    static constexpr float kRotateSeconds = 15;
    static constexpr float kPictureSeconds = 30;

    static AdLayer* create();
    bool init() override;

    void SetShowAd(bool show);
    bool IsShowAd() const { return showAd; }
    // Points in UI coordinates.
    void ToucheBegan(const eng::Vec2& point);
    void ToucheEnded(const eng::Vec2& point);
    void tick(float dt);

    bool IsOffline() const { return offline; }
    int GetBannerState() const { return bannerState; }
    const std::vector<eng::RefPtr<eng::Sprite>>& GetFrontPictures() const { return frontPictures; }
    const std::vector<eng::RefPtr<eng::Sprite>>& GetBackPictures() const { return backPictures; }
    // Null while no house banner is shown.
    HouseBanner* GetHouseBanner() const { return houseBanner.get(); }

protected:
    AdLayer() = default;

private:
    void tickPictureRotation(float dt);
    bool HitsFrontPicture(const eng::Vec2& uiPoint) const;
    bool HitsHouseBanner(const eng::Vec2& uiPoint) const;
    // Builds the house banner when the strip is the game's and an app can be shown; next picks
    // another app than the one shown.
    void UpdateHouseBanner(bool next);
    void RemoveHouseBanner();

    GameAppBase* app = nullptr;
    eng::Size winSize;
    std::vector<eng::RefPtr<eng::Sprite>> frontPictures;
    std::vector<eng::RefPtr<eng::Sprite>> backPictures;
    bool offline = false;
    bool showAd = false;
    int bannerState = kBannerHidden;
    float rotateTimer = 0;
    float pictureTimer = 0;
    int currentPicture = 0;
    bool pressed = false;
    bool housePressed = false;
    eng::RefPtr<HouseBanner> houseBanner;
    int houseSerial = -1;
};

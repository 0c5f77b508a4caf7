#pragma once
// The corner pop-up of the title page: one of our other apps with a "PR" badge. It waits until an app
// icon is on disk, then shows it; a tap reports the click and opens the app's store page shortly after.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <string>

class GameAppBase;

class RecommendLayer : public eng::LayerColor {
public:
    enum State { kStateIdle = 0, kStateWaitBuild = 1, kStateWaitOpen = 2 };
    static constexpr float kDelay = 0.25f;

    static RecommendLayer* create();
    bool init() override;
    void tick(float dt);
    // Points in UI coordinates.
    void ToucheBegan(const eng::Vec2& point);
    void ToucheEnded(const eng::Vec2& point);

    int GetState() const { return state; }
    eng::Sprite* GetIcon() const { return icon.get(); }
    int GetAppNumber() const { return appNumber; }

protected:
    RecommendLayer() = default;

private:
    void tickStateWaitBuild(float dt);
    void tickStateWaitOpen(float dt);
    bool HitsIcon(const eng::Vec2& uiPoint) const;
    eng::Sprite* AddFadingSprite(eng::Sprite* sprite, float x, float y);

    GameAppBase* app = nullptr;
    int state = kStateWaitBuild;
    bool pressed = false;
    float timer = 0;
    int appNumber = 0;
    std::string storeId;
    std::string appUrl;
    eng::RefPtr<eng::Sprite> icon;
};

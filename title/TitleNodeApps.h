#pragma once
// The page of our other apps: a grid of up to 12 icons in random order, from the apps whose icons are
// downloaded and that are not installed, built shortly after the page and again whenever the app list
// or an icon arrives. A tap reports the click and opens the store page shortly after. Without icons
// a one-line message stands in the frame (offline, loading, or nothing to show); no empty slots.
#include "engine/core/Ref.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "title/TitleNodeBase.h"

#include <array>
#include <string>
#include <vector>

class GameAppBase;

class TitleNodeApps : public TitleNodeBase {
public:
    enum State { kStateIdle = 0, kStateWaitBuild = 1, kStateWaitOpen = 2 };
    static constexpr int kSlots = 12;
    static constexpr float kBuildDelay = 0.5f;
    static constexpr float kOpenDelay = 0.25f;

    struct AppInfo {
        int appNumber = 0;
        std::string storeId;
        std::string appUrl;
    };

    static TitleNodeApps* create();
    // Ticked by the page collection.
    void tick(float dt);
    void Init() override;
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;

    int GetState() const { return state; }
    const std::vector<AppInfo>& GetApps() const { return apps; }
    // The message shown in place of the grid; null while icons are shown.
    const char* GetMessageKey() const { return messageKey; }
    eng::Sprite* GetIcon(int slot) const { return icons[static_cast<size_t>(slot)].get(); }
    // The name under the icon in a slot; null when the app list names none.
    eng::LabelTTF* GetName(int slot) const { return names[static_cast<size_t>(slot)].get(); }
    // The UI point of a slot's top-left corner.
    static eng::Vec2 SlotOrigin(int slot);

protected:
    TitleNodeApps() = default;

private:
    void tickStateWaitBuild(float dt);
    void tickStateWaitOpen(float dt);
    void BuildGrid();
    void UpdateMessage();
    static constexpr int kNoSlot = 0;
    // Slot number 1..12 whose icon holds the GL point, kNoSlot for none.
    int SlotAt(const eng::Vec2& glPoint) const;

    GameAppBase* app = nullptr;
    int state = kStateWaitBuild;
    float timer = 0;
    int pressedSlot = kNoSlot;
    int chosenSlot = kNoSlot;
    int builtSerial = -1;          // the download manager's content serial last looked at
    std::vector<int> builtIndices; // the apps the grid was built from
    const char* messageKey = nullptr;
    eng::RefPtr<eng::LabelTTF> messageLabel;
    std::array<eng::RefPtr<eng::Sprite>, kSlots> icons;
    std::vector<eng::RefPtr<eng::Sprite>> badges;
    std::array<eng::RefPtr<eng::LabelTTF>, kSlots> names;
    std::vector<AppInfo> apps;
};

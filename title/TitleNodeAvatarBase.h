#pragma once
// What every avatar screen shares: the settings, the avatar atlas batch, the screens' origin and the
// nodes that fade in and out together.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "title/TitleNodeBase.h"
#include <string>
#include <vector>

class CSettings;
namespace eng {
class LabelTTF;
}

class TitleNodeAvatarBase : public TitleNodeBase {
public:
    static constexpr float kFadeTime = 0.15f;

    bool ToucheBegan(const eng::TouchSet&) override { return false; }
    bool ToucheMoved(const eng::TouchSet&) override { return false; }
    bool ToucheEnded(const eng::TouchSet&) override { return false; }
    void Init() override;
    virtual void CallBackCloseKeyboard(const char*) {}
    virtual void UpdateAvatarInfo() {}

    void AddFadeSprite(eng::Node* node);
    // A white "Arial" 18 caption, 288 x 24, centred at a UI point.
    eng::LabelTTF* AddTextLabel(const std::string& text, const eng::Vec2& uiPoint, int z = -1);
    // point in the engine's system; the sprite's box is extended 16 points downward.
    bool IsHitButton(const eng::Node* sprite, const eng::Vec2& point) const;
    void Fadeout(bool remove);
    // Removes a screen from its parent now but keeps it alive to the end of the frame, so a screen
    // that asked its owner to close it can still return from its own handler.
    static void RemoveScreen(eng::Node* screen);
    void Fadein(int opacity);

    const std::vector<eng::RefPtr<eng::Node>>& GetFadeItems() const { return fadeItems; }

protected:
    TitleNodeAvatarBase() = default;

    // A UI point relative to the screens' origin, in the engine's system.
    eng::Vec2 At(float x, float y) const;
    // A picture file as a sprite at a UI point relative to the origin, added at z and faded with the screen.
    eng::Sprite* AddPicture(const char* file, float x, float y, int z = 0);
    // A nickname label (Arial 20, left-aligned, cut with an ellipsis) in the nickname plate's field.
    eng::LabelTTF* AddNicknameLabel(const std::string& text, const eng::Color3B& color);
    // A cut of the avatar atlas in avatarBatch at a UI point relative to the origin.
    eng::Sprite* AddAvatarSprite(const eng::Rect& rect, float x, float y, float scale);
    // The black dimmer of the dialogs, at a UI point relative to the origin.
    eng::Sprite* AddDimmer(float x, float y);
    // A localized text (the key itself when the host has none).
    std::string Text(const char* key) const;
    void PlayEffect(const char* name) const;
    // Touch helpers: the first touch of the set in the engine's and in the UI system.
    static bool FirstTouch(const eng::TouchSet& touches, eng::Vec2& gl, eng::Vec2& ui);

    CSettings* settings = nullptr;
    eng::RefPtr<eng::SpriteBatchNode> avatarBatch;
    eng::Size winSize;
    eng::Vec2 origin; // UI points of the screens' top-left
    std::vector<eng::RefPtr<eng::Node>> fadeItems;
};

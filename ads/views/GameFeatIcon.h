#pragma once
// The small icon the clear screen slides in while the GameFeat ad wall is enabled; a tap opens the
// wall through the host. The caller decides that a touch is on the icon.
#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

class GameAppBase;

class GameFeatIcon : public eng::Node {
public:
    static GameFeatIcon* create();
    bool init() override;

    void ToucheBegan(const eng::TouchSet& touches);
    void ToucheEnded(const eng::TouchSet& touches);

    eng::Sprite* GetIcon() const { return icon.get(); }
    bool IsPressed() const { return pressed; }

protected:
    GameFeatIcon() = default;

private:
    GameAppBase* app = nullptr;
    eng::RefPtr<eng::Sprite> icon;
    bool pressed = false;
};

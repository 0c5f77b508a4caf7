#pragma once
// How the title and the in-game screens go to each other without including each other: each asks
// here for the other's scene. The application object, which knows every screen, implements it.
namespace eng {
class Scene;
}

class ScreenSwitch {
public:
    virtual ~ScreenSwitch() = default;
    virtual eng::Scene* TitleScene() = 0;
    // roomIndex counts from 0 (25 is the ending room).
    virtual eng::Scene* GameScene(int roomIndex, bool timeAttack) = 0;
};

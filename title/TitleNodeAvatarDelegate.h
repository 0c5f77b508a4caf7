#pragma once
// Told by a screen that opens over another one when it has closed. What value means depends on the
// pair: the setting dialog passes 0, the friend ID entry 255, the avatar chooser the chosen type, the
// delete confirmation 1 (remove) or 0 (keep).
class TitleNodeAvatarDelegate {
public:
    virtual ~TitleNodeAvatarDelegate() = default;
    virtual void CloseScreen(int value) = 0;
};

#pragma once
// What the desktop draws over the game: markers where pinned fingers rest, a controller's pointer, the
// help screen of the controls in force (F1), and the desktop's controls on the how-to screen. Drawn after the
// running scene, outside it, so the game never sees these nodes.
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "front/KeyMap.h"

#include <string>
#include <vector>

namespace front {

class DesktopOverlay : public eng::Node {
public:
    static DesktopOverlay* create(const KeyMap& keys = KeyMap::Defaults());
    bool init() override;

    void toggleHelp();
    bool isHelpShown() const;
    // UI points of the pinned fingers.
    void setPinnedPoints(const std::vector<eng::Vec2>& uiPoints);

    // The controller's pointer at a UI point, filled while it touches; hidden when `shown` is false.
    void setPointer(bool shown, const eng::Vec2& ui, bool touching);

    // The help screen's text as two columns of matching lines: keys (or the mouse's buttons), and what
    // they do.
    struct HelpColumns {
        std::string keys, actions;
    };
    static HelpColumns HelpText(const KeyMap& keys);
    // Where the two columns go (their top-left corners, in points) and how much they are enlarged:
    // text of full-width glyphs (kana, kanji), whose 8 dots are all strokes, is drawn half as large
    // again, as far as the screen holds it; the pixel font's Latin stays at its own size.
    struct HelpPlacement {
        float scale = 1;
        eng::Vec2 keys, actions;
    };
    static HelpPlacement PlaceHelp(const eng::Size& keys, const eng::Size& actions, bool fullWidth,
                                   const eng::Size& screen);
    static bool HoldsFullWidth(const std::string& text);
    // Short host notices (ads, tweets) in the banner area at the bottom; empty hides the strip.
    void setNotices(const std::vector<std::string>& lines);
    // The how-to screen is on: it gets the desktop's own controls beside its close button.
    void setHowtoShown(bool shown);

private:
    KeyMap keys_;
    eng::Node* help_ = nullptr;    // owned by the tree
    eng::Node* markers_ = nullptr; // owned by the tree
    std::vector<eng::Vec2> shown_;
    eng::Node* pointer_ = nullptr; // owned by the tree
    bool pointerTouching_ = false;
    eng::Node* notices_ = nullptr; // owned by the tree
    eng::Node* howto_ = nullptr;   // owned by the tree
    std::vector<std::string> noticeLines_;
};

} // namespace front

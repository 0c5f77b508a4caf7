#pragma once
// What the desktop draws over the game: markers where pinned fingers rest, and the help screen of the
// controls (F1). Drawn after the running scene, outside it, so the game never sees these nodes.
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace desktop {

class DesktopOverlay : public eng::Node {
public:
    static DesktopOverlay* create();
    bool init() override;

    void toggleHelp();
    bool isHelpShown() const;
    // UI points of the pinned fingers.
    void setPinnedPoints(const std::vector<eng::Vec2>& uiPoints);

    static const char* helpText();
    // Short host notices (ads, tweets) in the banner area at the bottom; empty hides the strip.
    void setNotices(const std::vector<std::string>& lines);

private:
    eng::Node* help_ = nullptr;    // owned by the tree
    eng::Node* markers_ = nullptr; // owned by the tree
    std::vector<eng::Vec2> shown_;
    eng::Node* notices_ = nullptr; // owned by the tree
    std::vector<std::string> noticeLines_;
};

} // namespace desktop

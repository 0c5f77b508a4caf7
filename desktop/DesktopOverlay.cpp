/*
 * Builds a node tree of three layers (finger markers, a notice strip and the help screen) and
 * keeps it current for a host that calls the setters as often as every step. Each list setter
 * compares its input with the last list it was given and returns when nothing changed; otherwise
 * it empties its own layer and builds it anew. The help screen is built once in init() and
 * afterwards only shown or hidden.
 */
#include "desktop/DesktopOverlay.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"

namespace desktop {

using namespace eng;

namespace {
constexpr const char* kFont = "dot_font.fnt";
constexpr float kMarkerSize = 8;
} // namespace

const char* DesktopOverlay::helpText() {
    return "CONTROLS\n"
           "\n"
           "LEFT MOUSE   TOUCH\n"
           "RIGHT CLICK  PIN A FINGER\n"
           "             (AGAIN: LIFT IT)\n"
           "ARROWS       TIP THE PHONE\n"
           "             (UP: LAY IT FLAT)\n"
           "U (HOLD)     UPSIDE DOWN\n"
           "             (+LEFT/RIGHT: TIPPED)\n"
           "S            SHAKE\n"
           "ESC          BACK\n"
           "F11          FULLSCREEN\n"
           "F1           THIS HELP\n"
           "\n"
           "PAD: LEFT STICK TIPS,\n"
           "L SHAKES, R TURNS OVER";
}

// The node comes back autoreleased, so a caller that wants it beyond the next pool drain must
// retain it or add it to a tree.
DesktopOverlay* DesktopOverlay::create() {
    auto* overlay = new DesktopOverlay();
    overlay->init();
    return autoreleased(overlay);
}

bool DesktopOverlay::init() {
    if (!Node::init()) return false;
    const Size screen = Director::instance().getWinSize();
    markers_ = Node::create();
    addChild(markers_);

    notices_ = Node::create();
    addChild(notices_, 0);

    // Help starts hidden. Its order of 1 puts it over the markers and notices, so its dark layer
    // dims both. Without the font file only that layer appears.
    help_ = Node::create();
    help_->setVisible(false);
    addChild(help_, 1);
    help_->addChild(LayerColor::create(Color4B{0, 0, 0, 200}, screen.width, screen.height));
    if (FileUtils::instance().isFileExist(kFont)) {
        LabelBMFont* label = LabelBMFont::create(helpText(), kFont, screen.width - 20, TextAlignment::Left);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        label->setPosition(screen.width / 2, screen.height / 2);
        help_->addChild(label);
    }
    return true;
}

void DesktopOverlay::setNotices(const std::vector<std::string>& lines) {
    if (lines == noticeLines_) return;
    noticeLines_ = lines;
    notices_->removeAllChildren();
    if (lines.empty()) return;
    // The phone's banner area: the bottom 50 points, with one line per notice (newest last).
    const Size screen = Director::instance().getWinSize();
    // At most the last three lines are shown. Five lines give shown = 3 and height 44; the loop
    // takes lines[2] to lines[4] and puts them at y 34, 22 and 10.
    const size_t shown = std::min<size_t>(lines.size(), 3);
    const float height = 12.0f * shown + 8;
    notices_->addChild(LayerColor::create(Color4B{20, 20, 40, 220}, screen.width, height));
    if (!FileUtils::instance().isFileExist(kFont)) return;
    for (size_t i = 0; i < shown; ++i) {
        const std::string& text = lines[lines.size() - shown + i];
        LabelBMFont* label = LabelBMFont::create(text, kFont, screen.width - 8, TextAlignment::Center);
        label->setPosition(screen.width / 2, height - 10 - 12.0f * i);
        notices_->addChild(label);
    }
}

void DesktopOverlay::toggleHelp() {
    help_->setVisible(!help_->isVisible());
}

bool DesktopOverlay::isHelpShown() const {
    return help_->isVisible();
}

void DesktopOverlay::setPinnedPoints(const std::vector<Vec2>& uiPoints) {
    if (uiPoints == shown_) return;
    shown_ = uiPoints;
    markers_->removeAllChildren();
    const Director& director = Director::instance();
    for (const Vec2& ui : uiPoints) {
        const Vec2 gl = director.convertToGL(ui);
        // The ring is 12 points wide and the dot 8, both centred on the finger: at x = 100 the
        // ring starts at 94 and the dot at 96. The dot is added second, so it lies on top.
        LayerColor* ring = LayerColor::create(Color4B{255, 255, 255, 160}, kMarkerSize + 4, kMarkerSize + 4);
        ring->setPosition(gl.x - kMarkerSize / 2 - 2, gl.y - kMarkerSize / 2 - 2);
        markers_->addChild(ring);
        LayerColor* dot = LayerColor::create(Color4B{230, 60, 60, 220}, kMarkerSize, kMarkerSize);
        dot->setPosition(gl.x - kMarkerSize / 2, gl.y - kMarkerSize / 2);
        markers_->addChild(dot);
    }
}

} // namespace desktop

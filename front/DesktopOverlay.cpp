#include "front/DesktopOverlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "engine/core/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Scene.h"
#include "front/DesktopTexts.h"

namespace front {

using namespace eng;

namespace {
constexpr const char* kFont = "dot_font.fnt";
constexpr float kMarkerSize = 8;
// The help screen's columns, in points: the keys from the left edge, what they do further right.
constexpr float kHelpLeft = 10, kHelpActionsX = 100, kHelpHalfHeight = 110;
constexpr float kHelpRight = 4, kFullWidthScale = 1.5f;
constexpr size_t kMaxKeyColumnChars = 14;
// The notice band: below the 48-point top bar, inside the 16-point side bars of the room's frame.
constexpr float kNoticeTop = 48, kNoticeSide = 16;
} // namespace

DesktopOverlay::HelpColumns DesktopOverlay::HelpText(const KeyMap& keys) {
    // Two labels side by side with a line each per row: the font is proportional, so spaces cannot
    // line the columns up. Key names are written in capitals, as the pixel font's English is.
    HelpColumns help{Text(texts::kHelpTitle) + "\n\n" + Text(texts::kHelpLeftMouse) + "\n" +
                         Text(texts::kHelpRightClick) + "\n\n",
                     "\n\n" + Text(texts::kHelpTouch) + "\n" + Text(texts::kHelpPin) + "\n" +
                         Text(texts::kHelpLift) + "\n"};
    help.keys += Text(texts::kHelpPinchKeys) + "\n" + Text(texts::kHelpFingersKeys) + "\n";
    help.actions += Text(texts::kHelpPinch) + "\n" + Text(texts::kHelpFingers) + "\n";
    const auto row = [&](KeyAction action, const DesktopText& what) {
        std::string names = keys.keyNames(action);
        for (char& c : names) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (names.size() > kMaxKeyColumnChars) names = names.substr(0, kMaxKeyColumnChars - 2) + "..";
        help.keys += names + "\n";
        help.actions += Text(what) + "\n";
    };
    row(KeyAction::TiltLeft, texts::kHelpTiltLeft);
    row(KeyAction::TiltRight, texts::kHelpTiltRight);
    row(KeyAction::TiltUp, texts::kHelpTiltUp);
    row(KeyAction::TiltDown, texts::kHelpTiltDown);
    row(KeyAction::UpsideDown, texts::kHelpUpsideDown);
    row(KeyAction::Shake, texts::kHelpShake);
    row(KeyAction::Back, texts::kHelpBack);
    help.keys += "\n";
    help.actions += Text(texts::kHelpBackWhere) + "\n";
    row(KeyAction::Menu, texts::kHelpMenu);
    help.keys += "CTRL+Q\n";
    help.actions += Text(texts::kHelpQuit) + "\n";
    row(KeyAction::Fullscreen, texts::kHelpFullscreen);
    row(KeyAction::Help, texts::kHelpThisHelp);
    help.keys += "\n" + Text(texts::kHelpPad) + "\n\n" + Text(texts::kHelpClose);
    return help;
}

bool DesktopOverlay::HoldsFullWidth(const std::string& text) {
    const std::vector<uint32_t> points = DecodeUtf8(text);
    return std::any_of(points.begin(), points.end(),
                       [](uint32_t cp) { return cp >= 0x2E80 && cp != 0xFFFD; });
}

DesktopOverlay::HelpPlacement DesktopOverlay::PlaceHelp(const Size& keys, const Size& actions, bool fullWidth,
                                                        const Size& screen) {
    HelpPlacement place;
    float scale = fullWidth ? kFullWidthScale : 1;
    // Whatever the language, both columns stay on the screen (the keys column's last lines run across
    // the whole width; the full-width glyphs' cells end in blank dots, so a narrow right margin does).
    if (keys.width > 0) scale = std::min(scale, (screen.width - kHelpLeft - kHelpRight) / keys.width);
    if (actions.width > 0)
        scale = std::min(scale, (screen.width - kHelpActionsX - kHelpRight) / actions.width);
    const float height = std::max(keys.height, actions.height);
    if (height > 0) scale = std::min(scale, (screen.height - 2 * kHelpLeft) / height);
    // Half steps only, so each dot of the font covers whole pixels in a window of twice the size.
    place.scale = std::max(1.0f, std::floor(scale * 2) / 2);
    const float top = std::min(screen.height / 2 + kHelpHalfHeight * place.scale, screen.height - kHelpLeft);
    place.keys = Vec2(kHelpLeft, top);
    place.actions = Vec2(kHelpActionsX, top);
    return place;
}

DesktopOverlay* DesktopOverlay::create(const KeyMap& keys) {
    auto* overlay = new DesktopOverlay();
    overlay->keys_ = keys;
    overlay->init();
    return autoreleased(overlay);
}

bool DesktopOverlay::init() {
    if (!Node::init()) return false;
    const Size screen = Director::instance().getWinSize();
    markers_ = Node::create();
    addChild(markers_);
    pointer_ = Node::create();
    pointer_->setVisible(false);
    addChild(pointer_);

    notices_ = Node::create();
    addChild(notices_, 0);

    // The how-to picture leaves the band right of its close button free.
    howto_ = Node::create();
    howto_->setVisible(false);
    addChild(howto_, 0);
    if (FileUtils::instance().isFileExist(kFont)) {
        std::istringstream lines(Text(texts::kHowto));
        float y = screen.height - 10;
        for (std::string line; std::getline(lines, line);) {
            LabelBMFont* label = LabelBMFont::create(line, kFont, screen.width - 56, TextAlignment::Left);
            label->setColor(Color3B{200, 40, 40});
            label->setAnchorPoint(Vec2(0, 0.5f));
            label->setPosition(48, y);
            howto_->addChild(label);
            y -= 12;
        }
    }

    help_ = Node::create();
    help_->setVisible(false);
    addChild(help_, 1);
    help_->addChild(LayerColor::create(Color4B{0, 0, 0, 235}, screen.width, screen.height));
    if (FileUtils::instance().isFileExist(kFont)) {
        const HelpColumns text = HelpText(keys_);
        LabelBMFont* keys = LabelBMFont::create(text.keys, kFont);
        LabelBMFont* actions = LabelBMFont::create(text.actions, kFont);
        const HelpPlacement place =
            PlaceHelp(keys->getContentSize(), actions->getContentSize(),
                      HoldsFullWidth(text.keys) || HoldsFullWidth(text.actions), screen);
        for (const auto& [label, at] : {std::pair(keys, place.keys), std::pair(actions, place.actions)}) {
            label->setAnchorPoint(Vec2(0, 1));
            label->setScale(place.scale);
            label->setPosition(at);
            help_->addChild(label);
        }
    }
    return true;
}

void DesktopOverlay::setNotices(const std::vector<std::string>& lines) {
    if (lines == noticeLines_) return;
    noticeLines_ = lines;
    notices_->removeAllChildren();
    if (lines.empty()) return;
    // Just under the top bar (the room frame's and the title's buttons), one line per notice, newest
    // last: the ad strip and the frame around the room stay uncovered.
    const Size screen = Director::instance().getWinSize();
    const size_t shown = std::min<size_t>(lines.size(), 3);
    const float height = 12.0f * shown + 8;
    const float bottom = screen.height - kNoticeTop - height;
    LayerColor* band = LayerColor::create(Color4B{20, 20, 40, 220}, screen.width - 2 * kNoticeSide, height);
    band->setPosition(kNoticeSide, bottom);
    notices_->addChild(band);
    if (!FileUtils::instance().isFileExist(kFont)) return;
    for (size_t i = 0; i < shown; ++i) {
        const std::string& text = lines[lines.size() - shown + i];
        LabelBMFont* label =
            LabelBMFont::create(text, kFont, screen.width - 2 * kNoticeSide - 8, TextAlignment::Center);
        label->setPosition(screen.width / 2, bottom + height - 10 - 12.0f * i);
        notices_->addChild(label);
    }
}

void DesktopOverlay::setHowtoShown(bool shown) {
    howto_->setVisible(shown);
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
        LayerColor* ring = LayerColor::create(Color4B{255, 255, 255, 160}, kMarkerSize + 4, kMarkerSize + 4);
        ring->setPosition(gl.x - kMarkerSize / 2 - 2, gl.y - kMarkerSize / 2 - 2);
        markers_->addChild(ring);
        LayerColor* dot = LayerColor::create(Color4B{230, 60, 60, 220}, kMarkerSize, kMarkerSize);
        dot->setPosition(gl.x - kMarkerSize / 2, gl.y - kMarkerSize / 2);
        markers_->addChild(dot);
    }
}

} // namespace front

namespace front {

void DesktopOverlay::setPointer(bool shown, const Vec2& ui, bool touching) {
    pointer_->setVisible(shown);
    if (!shown) return;
    if (pointer_->getChildrenCount() == 0 || touching != pointerTouching_) {
        // A hollow square while it hovers, filled while it touches.
        pointerTouching_ = touching;
        pointer_->removeAllChildren();
        const Color4B ink{255, 230, 40, 230};
        const float s = kMarkerSize + 2;
        if (touching) {
            pointer_->addChild(LayerColor::create(ink, s, s));
        } else {
            for (const Rect& bar :
                 {Rect(0, 0, s, 2), Rect(0, s - 2, s, 2), Rect(0, 0, 2, s), Rect(s - 2, 0, 2, s)}) {
                LayerColor* edge = LayerColor::create(ink, bar.size.width, bar.size.height);
                edge->setPosition(bar.origin.x, bar.origin.y);
                pointer_->addChild(edge);
            }
        }
    }
    const Vec2 gl = Director::instance().convertToGL(ui);
    pointer_->setPosition(gl.x - (kMarkerSize + 2) / 2, gl.y - (kMarkerSize + 2) / 2);
}

} // namespace front

/*
 * Looks for a label that shows exactly the wanted text, walking down from the given root.
 * IsTextShown starts the recursive Search, which stops at the first match and meanwhile collects
 * the quoted texts of other labels on the screen; that list ends up in the message only when the
 * search fails.
 */
#include "front/ShownText.h"

#include "engine/core/Director.h"
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/LabelTTF.h"

namespace front {

namespace {

constexpr size_t kListedLabels = 4;

const std::string* LabelText(eng::Node* node) {
    if (auto* ttf = dynamic_cast<eng::LabelTTF*>(node)) return &ttf->getString();
    if (auto* bm = dynamic_cast<eng::LabelBMFont*>(node)) return &bm->getString();
    return nullptr;
}

// The middle of the content goes through the node's world transform before the test. The edges are
// inclusive: a centre at x = 0 counts as on the screen.
bool CentreOnScreen(eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    const eng::Vec2 centre = node->nodeToWorldTransform().apply(eng::Vec2(size.width / 2, size.height / 2));
    const eng::Size screen = eng::Director::instance().getWinSize();
    return centre.x >= 0 && centre.y >= 0 && centre.x <= screen.width && centre.y <= screen.height;
}

// Depth first through visible nodes only: a hidden parent hides its labels.
bool Search(eng::Node* node, const std::string& text, std::vector<std::string>& seen) {
    if (!node->isVisible()) return false;
    if (const std::string* shown = LabelText(node)) {
        if (node->getOpacity() > 0 && !shown->empty() && CentreOnScreen(node)) {
            if (*shown == text) return true;
            // The cap limits only the message: the walk goes on after four labels, so a later one
            // can still match.
            if (seen.size() < kListedLabels) seen.push_back("\"" + *shown + "\"");
        }
    }
    for (eng::Node* child : node->getChildren())
        if (Search(child, text, seen)) return true;
    return false;
}

} // namespace

bool IsTextShown(eng::Node* root, const std::string& text, std::string& found) {
    std::vector<std::string> seen;
    if (root && Search(root, text, seen)) {
        found = "\"" + text + "\"";
        return true;
    }
    found = seen.empty() ? "no text" : "texts";
    for (const std::string& item : seen) found += " " + item;
    return false;
}

} // namespace front

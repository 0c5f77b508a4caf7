#pragma once
// Whether a text is shown on the screen: some visible, not fully transparent label of the scene (a
// TrueType or a bitmap-font label) holds exactly that text and has its centre on the design screen.
// Play scripts use it to see messages whose wording depends on the language.
#include <string>

namespace eng {
class Node;
}

namespace front {

// `found` lists what is shown instead when the text is not (at most a few labels, for the message).
bool IsTextShown(eng::Node* root, const std::string& text, std::string& found);

} // namespace front

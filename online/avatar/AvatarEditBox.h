#pragma once
// Opens the platform's text input for the nickname and the friend ID: an invisible edit box whose
// touch-down action is triggered at once.
//
// Test path: when the environment variable MARROWGATE_TEST_TYPING is set (entries separated by '|'),
// each box opened takes the next entry one frame later as if typed, then Return; the entry "<esc>"
// presses Escape instead. Headless runs have no keyboard, so this is how scripts type.
#include "engine/core/Geometry.h"
#include <string>

namespace eng {
class Node;
class TextEditBox;
class TextEditBoxDelegate;
} // namespace eng

namespace avatar {

struct EditBoxSpec {
    eng::Vec2 position; // engine's system
    std::string placeholder;
    std::string text;
    int maxLength = 0;
    int inputMode = -1; // -1: the box's default
    int inputFlag = -1;
};

eng::TextEditBox* OpenEditBox(eng::Node& parent, const EditBoxSpec& spec, eng::TextEditBoxDelegate* delegate);

// The entries the test path still holds (tests reset it).
void ResetTestTypingForTesting();

} // namespace avatar

#pragma once
// Opens the platform's text input for the nickname and the friend ID: an invisible edit box whose
// touch-down action is triggered at once. Whatever reaches the open box (the keyboard, or a play
// script's `type` and `key`) comes in through eng::TextEditBox::active().
#include "engine/core/Geometry.h"
#include <string>

namespace eng {
class Node;
class TextEditBox;
class TextEditBoxDelegate;
} // namespace eng

namespace avatar {

struct EditBoxSpec {
    eng::Vec2 position; // engine's system: the field's centre
    eng::Size size{212, 32};
    std::string placeholder;
    std::string text;
    int maxLength = 0;
    int inputMode = -1; // -1: the box's default
    int inputFlag = -1;
    bool forKeys = false; // opened only for the keys (eng::TextEditBox::openForKeys)
};

eng::TextEditBox* OpenEditBox(eng::Node& parent, const EditBoxSpec& spec, eng::TextEditBoxDelegate* delegate);

} // namespace avatar

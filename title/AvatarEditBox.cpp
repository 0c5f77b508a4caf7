/*
 * Builds a text edit box from a spec, attaches it to the parent and opens it at once, so the
 * caller gets back a box that has already been told to take input.
 */
#include "title/AvatarEditBox.h"

#include "engine/io/TextEditBox.h"

namespace avatar {

namespace {

constexpr int kEditBoxZ = 500;

} // namespace

eng::TextEditBox* OpenEditBox(eng::Node& parent, const EditBoxSpec& spec,
                              eng::TextEditBoxDelegate* delegate) {
    eng::TextEditBox* box = eng::TextEditBox::create(spec.size, "edit_box.png");
    box->setPosition(spec.position);
    box->setFontColor({0, 0, 0});
    box->setPlaceHolder(spec.placeholder);
    box->setMaxLength(spec.maxLength);
    box->setReturnType(eng::TextEditBox::ReturnType::Done);
    if (spec.inputMode >= 0) box->setInputMode(spec.inputMode);
    if (spec.inputFlag >= 0) box->setInputFlag(spec.inputFlag);
    // Set before the box opens, so that the delegate is in place for whatever opening triggers.
    box->setDelegate(delegate);
    parent.addChild(box, kEditBoxZ);
    box->setText(spec.text);
    box->setVisible(false);
    if (spec.forKeys)
        box->openForKeys();
    else
        box->open();
    return box;
}

} // namespace avatar

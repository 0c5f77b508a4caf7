/*
 * Opens a text edit box over a parent node and puts it straight into editing. When the test
 * variable supplies entries, a queue shared by the whole process gives one to each box opened, and
 * the entry reaches the box through its own text and key calls.
 */
#include "online/avatar/AvatarEditBox.h"

#include "engine/action/Action.h"
#include "engine/io/TextEditBox.h"
#include <cstdlib>
#include <deque>

namespace avatar {

namespace {

constexpr int kEditBoxZ = 500;

struct TestTyping {
    bool loaded = false;
    std::deque<std::string> entries;
};

// The variable is read on the first call and the loaded flag is set even if it is absent, so later
// changes to the environment have no effect. For example, "ab||cd" gives three entries: "ab", an
// empty one and "cd".
TestTyping& Typing() {
    static TestTyping typing;
    if (!typing.loaded) {
        typing.loaded = true;
        if (const char* env = std::getenv("MARROWGATE_TEST_TYPING")) {
            std::string all(env), entry;
            for (char c : all) {
                if (c == '|') {
                    typing.entries.push_back(entry);
                    entry.clear();
                } else {
                    entry += c;
                }
            }
            // The last entry has no separator after it, so it is stored here.
            typing.entries.push_back(entry);
        }
    }
    return typing;
}

void TypeNextEntry(eng::TextEditBox* box) {
    TestTyping& typing = Typing();
    if (typing.entries.empty()) return;
    // Copied because pop_front destroys the original, while the action needs the text later.
    const std::string entry = typing.entries.front();
    typing.entries.pop_front();
    box->runAction(eng::Sequence::create({eng::DelayTime::create(0), eng::CallFunc::create([box, entry] {
                                              // The box may have been closed between opening and
                                              // this action.
                                              if (!box->isOpen()) return;
                                              if (entry == "<esc>") {
                                                  box->handleKey(eng::TextEditBox::Key::Escape);
                                                  return;
                                              }
                                              // Clears the text from the spec, so the entry
                                              // replaces it instead of being added to it.
                                              box->setText("");
                                              box->handleTextInput(entry.c_str());
                                              box->handleKey(eng::TextEditBox::Key::Return);
                                          })}));
}

} // namespace

eng::TextEditBox* OpenEditBox(eng::Node& parent, const EditBoxSpec& spec,
                              eng::TextEditBoxDelegate* delegate) {
    eng::TextEditBox* box = eng::TextEditBox::create({212, 32}, "edit_box.png");
    if (!box) return nullptr;
    box->setPosition(spec.position);
    box->setFontColor({0, 0, 0});
    box->setPlaceHolder(spec.placeholder);
    box->setMaxLength(spec.maxLength);
    box->setReturnType(eng::TextEditBox::ReturnType::Done);
    if (spec.inputMode >= 0) box->setInputMode(spec.inputMode);
    if (spec.inputFlag >= 0) box->setInputFlag(spec.inputFlag);
    box->setDelegate(delegate);
    parent.addChild(box, kEditBoxZ);
    box->setText(spec.text);
    box->setVisible(false);
    box->open();
    TypeNextEntry(box);
    return box;
}

void ResetTestTypingForTesting() {
    TestTyping& typing = Typing();
    // Typing() has already marked the variable as read, so the queue stays empty and later boxes
    // get no scripted input.
    typing.entries.clear();
}

} // namespace avatar

/*
 * Drives a TextEditBox by calling its text, key and touch handlers directly, then checks the text
 * it holds and the order in which its delegate hears about it. Input counts only between open()
 * and the end of editing, which Return, Escape, close(), a touch outside or the opening of another
 * box can bring about. The active box is shared through a static accessor, so tests leave none
 * open.
 */
#include "engine/core/Ref.h"
#include "engine/io/TextEditBox.h"
#include <gtest/gtest.h>

using eng::TextEditBox;

namespace {

// Writes the callbacks into one list, so a test can compare their order as well as their
// arguments.
struct RecordingDelegate : eng::TextEditBoxDelegate {
    std::vector<std::string> calls;
    void editBoxEditingDidBegin(TextEditBox*) override { calls.push_back("begin"); }
    void editBoxTextChanged(TextEditBox*, const std::string& text) override {
        calls.push_back("changed:" + text);
    }
    // Reads the text from the box during the call, which shows whether it was already final when
    // the end was reported.
    void editBoxEditingDidEnd(TextEditBox* box) override { calls.push_back("end:" + box->getText()); }
    void editBoxReturn(TextEditBox*) override { calls.push_back("return"); }
};

class TextEditBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = TextEditBox::create(eng::Size(212, 32));
        box->setDelegate(&delegate);
        // Touches at (160, 240) therefore hit the field, and those at (10, 10) lie well outside
        // it.
        box->setPosition(160, 240);
    }
    void TearDown() override {
        // Closed while the delegate still exists, since ending an edit calls it, and so that the
        // next test starts with no active box.
        box->close();
        eng::AutoreleasePool::drain();
    }
    eng::RefPtr<TextEditBox> box;
    RecordingDelegate delegate;
};

TEST_F(TextEditBoxTest, LimitCountsCharactersNotBytes) {
    box->setMaxLength(8);
    box->open();
    box->handleTextInput("あいうえお"); // 5 characters, 15 bytes
    box->handleTextInput("かきくけこ"); // only 3 more fit
    box->handleTextInput("x");
    EXPECT_EQ(box->getText(), "あいうえおかきく");
    EXPECT_EQ(TextEditBox::countCharacters(box->getText()), 8u);
    // Eight kana of three bytes each make 24, so a limit in bytes would have cut far earlier.
    EXPECT_EQ(box->getText().size(), 24u);

    // Four-byte characters count as one too.
    box->handleKey(TextEditBox::Key::Backspace);
    box->handleKey(TextEditBox::Key::Backspace);
    // Two characters were removed, leaving six, so two of these three fit under the limit of
    // eight.
    box->handleTextInput("\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82");
    EXPECT_EQ(box->getText(), "あいうえおか\xF0\x9F\x98\x80\xF0\x9F\x98\x81");
}

TEST_F(TextEditBoxTest, TextIsAlwaysValidUtf8) {
    // Bad bytes are dropped without a replacement character, and their valid neighbours stay. The
    // first literal is split because a hex escape would otherwise swallow the c and d after it.
    const std::pair<std::string, std::string> cases[] = {
        {"ab\xff\xfe"
         "cd",
         "abcd"},         // stray bytes
        {"\xe3\x81", ""}, // cut sequence
        {"\xc0\xaf"
         "ok",
         "ok"}, // overlong
        {"\xed\xa0\x80"
         "x",
         "x"},                            // surrogate
        {"tab\tnew\nline", "tabnewline"}, // control characters
        {"日本\xe8語", "日本語"},         // a lead byte broken off
    };
    for (const auto& [input, expected] : cases) {
        // The cases share one box, so each starts from empty text and a fresh opening.
        box->setText("");
        box->open();
        box->handleTextInput(input.c_str());
        EXPECT_EQ(box->getText(), expected) << input;
        box->close();
    }
}

TEST_F(TextEditBoxTest, PresetTextAndALaterLimitAreCut) {
    box->setMaxLength(3);
    box->setText("ニックネーム");
    EXPECT_EQ(box->getText(), "ニック");
    box->setMaxLength(0);
    box->setText("ニックネーム");
    // A limit set after the text cuts what is already there, keeping the first characters.
    box->setMaxLength(2);
    EXPECT_EQ(box->getText(), "ニッ");
}

TEST_F(TextEditBoxTest, BackspaceRemovesOneCharacterAndReportsTheChange) {
    // These characters take one, two and three bytes, so removing a single byte would leave broken
    // text behind.
    box->setText("aé日");
    box->open();
    box->handleKey(TextEditBox::Key::Backspace);
    EXPECT_EQ(box->getText(), "aé");
    box->handleKey(TextEditBox::Key::Backspace);
    box->handleKey(TextEditBox::Key::Backspace);
    box->handleKey(TextEditBox::Key::Backspace); // nothing left: no change
    EXPECT_EQ(box->getText(), "");
    // Four presses give three changes: the last finds no text and must stay silent.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "changed:aé", "changed:a", "changed:"}));
}

TEST_F(TextEditBoxTest, ReturnEndsEditingThenReports) {
    box->open();
    EXPECT_EQ(TextEditBox::active(), box.get());
    box->handleTextInput("Kai");
    box->handleKey(TextEditBox::Key::Return);
    EXPECT_EQ(TextEditBox::active(), nullptr);
    EXPECT_FALSE(box->isOpen());
    // The end comes before the return, so a delegate acting on the return has already been given
    // the final text.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"begin", "changed:Kai", "end:Kai", "return"}));

    // Input after the end goes nowhere.
    box->handleTextInput("zzz");
    EXPECT_EQ(box->getText(), "Kai");
}

TEST_F(TextEditBoxTest, EscapePutsBackTheTextFromOpening) {
    box->setText("old");
    box->open();
    box->handleTextInput("er");
    box->handleKey(TextEditBox::Key::Escape);
    EXPECT_EQ(box->getText(), "old");
    // The old text must be back before the end is reported, or the delegate would see "older".
    EXPECT_EQ(delegate.calls.back(), "end:old");
}

TEST_F(TextEditBoxTest, CompositionIsShownButNotPartOfTheText) {
    box->setMaxLength(2);
    box->open();
    box->handleTextEditing("にほ", 2);
    EXPECT_EQ(box->getComposition(), "にほ");
    EXPECT_EQ(box->getText(), "");
    // While a composition is open, Backspace belongs to it, and the box must leave its own text
    // alone.
    box->handleKey(TextEditBox::Key::Backspace); // the IME's own editing
    EXPECT_EQ(box->getText(), "");
    // Committing clears the composition, and only now does the limit apply: three characters are
    // cut to two.
    box->handleTextInput("日本語");
    EXPECT_EQ(box->getComposition(), "");
    EXPECT_EQ(box->getText(), "日本");
}

TEST_F(TextEditBoxTest, TouchOutsideTheFieldEndsEditing) {
    box->open();
    EXPECT_TRUE(box->handleTouchBegan(eng::Vec2(160, 240))); // the field's centre
    EXPECT_TRUE(box->isOpen());
    // The touch that ends editing is also consumed, so it does not reach whatever lies beneath.
    EXPECT_TRUE(box->handleTouchBegan(eng::Vec2(10, 10)));
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(delegate.calls.back(), "end:");
    EXPECT_FALSE(box->handleTouchBegan(eng::Vec2(10, 10))); // closed boxes take no touches
}

// Opened for the keys alone, the box gives way to a touch elsewhere (the game gets it) until the
// player types or touches the field; from then on it behaves as a box opened by a touch.
TEST_F(TextEditBoxTest, BoxOpenForKeysLetsOtherTouchesThroughUntilUsed) {
    box->openForKeys();
    EXPECT_TRUE(box->isWaitingForKeys());
    // The same touch closes the box here too, but is reported as not taken.
    EXPECT_FALSE(box->handleTouchBegan(eng::Vec2(10, 10)));
    EXPECT_FALSE(box->isOpen());
    EXPECT_EQ(delegate.calls.back(), "end:");

    box->openForKeys();
    box->handleTextInput("K");
    EXPECT_FALSE(box->isWaitingForKeys());
    EXPECT_TRUE(box->handleTouchBegan(eng::Vec2(10, 10))) << "typed in: the touch ends editing only";
    EXPECT_EQ(box->getText(), "K");

    box->openForKeys();
    EXPECT_TRUE(box->handleTouchBegan(eng::Vec2(160, 240)));
    EXPECT_TRUE(box->isOpen());
    EXPECT_FALSE(box->isWaitingForKeys());
    box->close();
    box->openForKeys();
    // Calling open() on a box that is already open for keys is not a no-op: it ends the waiting
    // state.
    box->open();
    EXPECT_FALSE(box->isWaitingForKeys()) << "opened on purpose";
}

TEST_F(TextEditBoxTest, OpeningAnotherBoxEndsTheFirst) {
    eng::RefPtr<TextEditBox> other = TextEditBox::create(eng::Size(100, 30));
    box->open();
    other->open();
    EXPECT_EQ(TextEditBox::active(), other.get());
    // The second box has no delegate, so this call can only have come from the first.
    EXPECT_EQ(delegate.calls.back(), "end:");
    other->close();
}

// The callback for the end of editing frees the box while it is still handling the Return key. The
// box has to keep itself alive until that is done, as it still reports the return after the end.
TEST_F(TextEditBoxTest, DelegateMayDropTheLastReferenceWhenEditingEnds) {
    struct Dropper : eng::TextEditBoxDelegate {
        eng::RefPtr<TextEditBox>* holder = nullptr;
        void editBoxEditingDidEnd(TextEditBox*) override { holder->reset(); }
    } dropper;
    eng::RefPtr<TextEditBox> temp = TextEditBox::create(eng::Size(100, 30));
    eng::AutoreleasePool::drain(); // only temp holds it
    // The delegate holds a pointer to the test's own reference, so resetting it drops the last one
    // from inside the callback.
    dropper.holder = &temp;
    temp->setDelegate(&dropper);
    temp->open();
    temp->handleKey(TextEditBox::Key::Return);
    EXPECT_FALSE(temp);
    EXPECT_EQ(TextEditBox::active(), nullptr);
}

} // namespace

#pragma once
// A text field for the platform's text input. The field itself stays invisible; open() starts SDL text
// input (with IME composition) at the field's place, and while the box is open what is typed, and the
// composition, is shown over the game at that place, whatever the box's visibility. Return or a touch
// outside ends editing; Escape ends it too, putting back the text the box had when it opened. The text
// is limited in characters (code points) and is always valid UTF-8.
//
// The desktop front end forwards its SDL events to the open box (see "Front-end entry points").
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"
#include <functional>
#include <string>

namespace eng {

class LabelTTF;
class TextEditBox;

class TextEditBoxDelegate {
public:
    virtual ~TextEditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(TextEditBox*) {}
    virtual void editBoxTextChanged(TextEditBox*, const std::string&) {}
    // Editing ended (Return, a touch outside, Escape or close()).
    virtual void editBoxEditingDidEnd(TextEditBox*) {}
    // After editBoxEditingDidEnd, when the end came from the Return key.
    virtual void editBoxReturn(TextEditBox*) {}
};

class TextEditBox : public Node {
public:
    enum class ReturnType { Default, Done, Send, Search, Go };
    enum class Key { Return, Backspace, Escape };

    // A field of the given size in points; the background picture is only remembered (the field is
    // never drawn itself). The anchor is the centre. Never null.
    static TextEditBox* create(const Size& size, const std::string& backgroundFile = "");
    ~TextEditBox() override;
    bool initWithSize(const Size& size, const std::string& backgroundFile);

    // The text is cleaned (invalid UTF-8 dropped) and cut to the limit.
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text) { placeholder_ = text; }
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFontName(const std::string& name) { fontName_ = name; }
    void setFontSize(float size) { fontSize_ = size; }
    void setFontColor(const Color3B& color) { fontColor_ = color; }
    void setPlaceholderFontColor(const Color3B& color) { placeholderColor_ = color; }
    // Characters (code points); 0 or less: no limit.
    void setMaxLength(int characters);
    int getMaxLength() const { return maxLength_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }
    // Keyboard kind hints of the platform; the desktop has one keyboard and only remembers them.
    void setInputMode(int mode) { inputMode_ = mode; }
    int getInputMode() const { return inputMode_; }
    void setInputFlag(int flag) { inputFlag_ = flag; }
    int getInputFlag() const { return inputFlag_; }
    void setDelegate(TextEditBoxDelegate* delegate) { delegate_ = delegate; }
    TextEditBoxDelegate* getDelegate() const { return delegate_; }

    // The touch-down action: starts editing (any other open box ends first); on a box open for the
    // keys alone, it makes it a box open in full.
    void open();
    // Opens for the keyboard alone: until the first key or a touch on the field, a touch elsewhere
    // closes the box and still reaches the game (handleTouchBegan answers false), and the back key
    // closes it and does its own work (isWaitingForKeys). For a field the player will most likely
    // type in first, so that the first key typed lands in it.
    void openForKeys();
    bool isWaitingForKeys() const { return isOpen() && waitingForKeys_; }
    // Ends editing as a touch outside would.
    void close();
    bool isOpen() const { return active_ == this; }
    // The composition the IME shows, not yet part of the text.
    const std::string& getComposition() const { return composition_; }

    // The field's rectangle in UI points (origin top-left), where the text input shows.
    Rect fieldRectInView() const;

    // ---- Front-end entry points (the desktop program's event loop calls these) ----
    // The open box, or null. Forward input only while this is not null.
    static TextEditBox* active();
    // SDL_TEXTINPUT: committed text.
    void handleTextInput(const char* utf8);
    // SDL_TEXTEDITING: the IME composition and its cursor.
    void handleTextEditing(const char* composition, int cursor);
    // SDL_KEYDOWN of Return / keypad Enter, Backspace and Escape.
    void handleKey(Key key);
    // A touch or click beginning at a UI point while the box is open: outside the field it ends
    // editing. The touch is consumed either way (returns true); do not pass it to the game.
    bool handleTouchBegan(const Vec2& uiPoint);
    // Maps the field's UI rectangle to window pixels for SDL_SetTextInputRect (the window scales the
    // design screen). Without one, UI points are used as they are.
    static void setTextInputRectMapper(std::function<Rect(const Rect& uiRect)> mapper);

    void onExit() override;
    void visit(Renderer& renderer, const Affine& parentTransform) override;

    // UTF-8 helpers: the number of code points of valid UTF-8, and text with invalid sequences dropped.
    static size_t countCharacters(const std::string& utf8);
    static std::string sanitizeUtf8(const std::string& bytes);

protected:
    TextEditBox();

private:
    void finish(bool fromReturn, bool restore);
    void stopTextInput();
    void refreshOverlay();
    void appendLimited(const std::string& utf8);

    static TextEditBox* active_;
    std::string text_, textAtOpen_, composition_, placeholder_, backgroundFile_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20;
    Color3B fontColor_{0, 0, 0}, placeholderColor_{166, 166, 166};
    int maxLength_ = 0;
    ReturnType returnType_ = ReturnType::Default;
    int inputMode_ = 0, inputFlag_ = 0;
    bool waitingForKeys_ = false;
    TextEditBoxDelegate* delegate_ = nullptr;
    RefPtr<LabelTTF> overlay_;
};

} // namespace eng

/*
 * Lets the player type into a field laid over the game, taking text and keys from handler calls
 * and drawing the field only while it is being edited. At most one box edits at a time, held in
 * active_, and the input handlers ignore calls on any other. open() starts a session and remembers
 * the text, the handlers change text_ or the IME's composition_, and finish() ends the session and
 * tells the delegate. Stored text passes through appendLimited(), so it stays valid UTF-8 without
 * control characters and within the length limit. Delegate calls may close or release the box, so
 * state is settled before they are made.
 */
#include "engine/io/TextEditBox.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LabelTTF.h"
#include <SDL.h>
#include <algorithm>

namespace eng {

// Not an owning reference: the destructor and onExit() must clear it, or it would dangle.
TextEditBox* TextEditBox::active_ = nullptr;

namespace {

// Shared by all boxes and built on first use, so it does not depend on the order in which static
// objects are initialised.
std::function<Rect(const Rect&)>& rectMapper() {
    static std::function<Rect(const Rect&)> mapper;
    return mapper;
}

// Decodes one code point at s[i]; length is the bytes taken (1 for an invalid byte, which then
// yields false).
bool decodeAt(const std::string& s, size_t i, uint32_t& cp, size_t& length) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    length = 1;
    if (c < 0x80) {
        cp = c;
        return true;
    }
    // 0xc0, 0xc1 and anything above 0xf4 cannot start a valid sequence, and a stray continuation
    // byte lands in the 0 case too.
    int extra = (c >= 0xc2 && c <= 0xdf)   ? 1
                : (c >= 0xe0 && c <= 0xef) ? 2
                : (c >= 0xf0 && c <= 0xf4) ? 3
                                           : 0;
    if (extra == 0 || s.size() - i <= static_cast<size_t>(extra)) return false;
    // Keeps the lead byte's payload bits: 5, 4 or 3 for one, two or three further bytes. For C3
    // A9, v starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    uint32_t v = c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xc0) != 0x80) return false;
        v = (v << 6) | (d & 0x3f);
    }
    // Refuses values written in more bytes than they need, surrogates and values past the Unicode
    // range. length is still 1 here, so the caller moves on by one byte and tries again from
    // there.
    if ((extra == 2 && v < 0x800) || (extra == 3 && v < 0x10000) || v > 0x10ffff ||
        (v >= 0xd800 && v <= 0xdfff))
        return false;
    cp = v;
    length = static_cast<size_t>(extra) + 1;
    return true;
}

bool isControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
}

} // namespace

TextEditBox::TextEditBox() {
    anchor_ = Vec2(0.5f, 0.5f);
}

TextEditBox::~TextEditBox() {
    // finish() is no use here: it would take a reference to an object already being destroyed and
    // call the delegate.
    if (active_ == this) {
        active_ = nullptr;
        stopTextInput();
    }
}

TextEditBox* TextEditBox::create(const Size& size, const std::string& backgroundFile) {
    auto* box = new TextEditBox();
    box->initWithSize(size, backgroundFile);
    return autoreleased(box);
}

bool TextEditBox::initWithSize(const Size& size, const std::string& backgroundFile) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    backgroundFile_ = backgroundFile;
    return true;
}

// Counts code points, not what the eye sees as letters: an "e" followed by a combining accent
// counts as two. Invalid bytes are not counted.
size_t TextEditBox::countCharacters(const std::string& utf8) {
    size_t count = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        size_t length;
        if (decodeAt(utf8, i, cp, length)) ++count;
        i += length;
    }
    return count;
}

// Line breaks and tabs are control characters as well, so pasted text ends up on one line: "a",
// newline, "b" gives "ab".
std::string TextEditBox::sanitizeUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        uint32_t cp;
        size_t length;
        if (decodeAt(bytes, i, cp, length) && !isControl(cp)) out.append(bytes, i, length);
        i += length;
    }
    return out;
}

// The delegate is not told. During editing textAtOpen_ stays as it was, so Escape still goes back
// to the text from open().
void TextEditBox::setText(const std::string& text) {
    text_.clear();
    appendLimited(text);
    refreshOverlay();
}

// Zero or less means no limit. Existing text is cut at once and without a notification: "abcdef"
// with a limit of 4 becomes "abcd".
void TextEditBox::setMaxLength(int characters) {
    maxLength_ = characters;
    std::string current = text_;
    text_.clear();
    appendLimited(current);
    refreshOverlay();
}

void TextEditBox::appendLimited(const std::string& utf8) {
    std::string clean = sanitizeUtf8(utf8);
    size_t have = countCharacters(text_);
    for (size_t i = 0; i < clean.size();) {
        if (maxLength_ > 0 && have >= static_cast<size_t>(maxLength_)) break;
        uint32_t cp;
        size_t length;
        // The result needs no check, as sanitizeUtf8() leaves only whole, valid sequences; the cut
        // at the limit therefore never splits a character.
        decodeAt(clean, i, cp, length);
        text_.append(clean, i, length);
        ++have;
        i += length;
    }
}

TextEditBox* TextEditBox::active() {
    return active_;
}

void TextEditBox::setTextInputRectMapper(std::function<Rect(const Rect& uiRect)> mapper) {
    rectMapper() = std::move(mapper);
}

// Takes the bounding box of the four transformed corners, so a rotated or flipped field still
// gives an upright rectangle: 200 by 40 turned by 90 degrees gives 40 by 200.
Rect TextEditBox::fieldRectInView() const {
    Affine world = nodeToWorldTransform();
    const Size& s = getContentSize();
    Vec2 corners[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(s.width, 0)), world.apply(Vec2(0, s.height)),
                       world.apply(Vec2(s.width, s.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    Vec2 topLeft = Director::instance().convertToUI(Vec2(minX, maxY));
    return Rect(topLeft.x, topLeft.y, maxX - minX, maxY - minY);
}

void TextEditBox::open() {
    waitingForKeys_ = false; // opened on purpose now, if only for the keys before
    if (active_ == this) return;
    // The other box ends its session first, keeping its text, so its delegate hears the end before
    // this one hears a beginning.
    if (active_) active_->close();
    RefPtr<TextEditBox> self(this);
    active_ = this;
    textAtOpen_ = text_;
    composition_.clear();
    // Without SDL video the session still opens, only with no system text input.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        Rect r = fieldRectInView();
        if (rectMapper()) r = rectMapper()(r);
        SDL_Rect area{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                      static_cast<int>(r.size.width), static_cast<int>(r.size.height)};
        SDL_SetTextInputRect(&area);
        SDL_StartTextInput();
    }
    refreshOverlay();
    // Comes last, when the session is complete, because the delegate may close the box again from
    // inside this call.
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void TextEditBox::close() {
    finish(false, false);
}

void TextEditBox::stopTextInput() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

// fromReturn adds the return notification; restore puts back the text from open(). Nothing happens
// unless this box is the active one.
void TextEditBox::finish(bool fromReturn, bool restore) {
    if (active_ != this) return;
    RefPtr<TextEditBox> self(this); // a delegate may remove the box from its parent
    // Cleared before any delegate call, so a close() made from a callback returns at once instead
    // of ending the session twice.
    active_ = nullptr;
    stopTextInput();
    composition_.clear();
    // Compared before the text is put back; afterwards the two would always be equal.
    bool changed = restore && text_ != textAtOpen_;
    if (restore) text_ = textAtOpen_;
    refreshOverlay();
    if (!delegate_) return;
    if (changed) delegate_->editBoxTextChanged(this, text_);
    delegate_->editBoxEditingDidEnd(this);
    if (fromReturn && delegate_) delegate_->editBoxReturn(this);
}

void TextEditBox::handleTextInput(const char* utf8) {
    if (active_ != this || !utf8) return;
    waitingForKeys_ = false;
    RefPtr<TextEditBox> self(this);
    // Committed text takes the place of the composition that led to it.
    composition_.clear();
    std::string before = text_;
    appendLimited(utf8);
    refreshOverlay();
    // Input can leave the text as it was, when the limit is reached or only control characters
    // came, and then no change is reported.
    if (text_ != before && delegate_) delegate_->editBoxTextChanged(this, text_);
}

// The composition is shown after the text but is not part of it: it does not count towards the
// limit, and the delegate hears nothing until it is committed.
void TextEditBox::handleTextEditing(const char* composition, int) {
    if (active_ != this) return;
    waitingForKeys_ = false;
    composition_ = composition ? sanitizeUtf8(composition) : std::string();
    refreshOverlay();
}

void TextEditBox::handleKey(Key key) {
    if (active_ != this) return;
    waitingForKeys_ = false;
    RefPtr<TextEditBox> self(this);
    switch (key) {
    case Key::Return:
        finish(true, false);
        break;
    case Key::Escape:
        finish(false, true);
        break;
    case Key::Backspace: {
        if (!composition_.empty() || text_.empty()) break; // the IME edits its own composition
        // Steps back over continuation bytes to remove a whole code point. In "aé" (61 C3 A9) cut
        // goes from 2 to 1, and erasing from there leaves "a".
        size_t cut = text_.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xc0) == 0x80) --cut;
        text_.erase(cut);
        refreshOverlay();
        if (delegate_) delegate_->editBoxTextChanged(this, text_);
        break;
    }
    }
}

// True means the touch is used up. A touch inside turns a box opened for the keys into one opened
// on purpose; a touch outside ends editing and keeps the text.
bool TextEditBox::handleTouchBegan(const Vec2& uiPoint) {
    if (active_ != this) return false;
    if (fieldRectInView().containsPoint(uiPoint)) {
        waitingForKeys_ = false;
        return true;
    }
    // A box opened only for the keys lets the touch through: the player was busy elsewhere.
    const bool passOn = waitingForKeys_;
    finish(false, false);
    return !passOn;
}

void TextEditBox::openForKeys() {
    open();
    // Set after open(), which clears the flag, and only if the box is still active, since the
    // delegate may have closed it during the call.
    waitingForKeys_ = active_ == this;
}

void TextEditBox::onExit() {
    if (active_ == this) {
        // Leaving the scene: editing stops without notifications, the delegate may be going too.
        active_ = nullptr;
        stopTextInput();
        composition_.clear();
    }
    Node::onExit();
}

// Brings the label in line with the state, so it has to follow every change to the text, the
// composition or active_. The label is created on first editing and later hidden, not removed.
void TextEditBox::refreshOverlay() {
    if (active_ != this) {
        if (overlay_) overlay_->setVisible(false);
        return;
    }
    const Size& s = getContentSize();
    bool showPlaceholder = text_.empty() && composition_.empty();
    std::string shown = showPlaceholder ? placeholder_ : text_ + composition_;
    if (!overlay_) {
        overlay_ = LabelTTF::create(shown, fontName_, fontSize_, Size(0, s.height), TextAlignment::Left,
                                    TextVAlignment::Center);
        if (!overlay_) return;
        overlay_->setAnchorPoint(Vec2(0, 0.5f));
        addChild(overlay_.get());
    } else {
        overlay_->setString(shown);
    }
    overlay_->setPosition(Vec2(4, s.height / 2));
    overlay_->setColor(showPlaceholder ? placeholderColor_ : fontColor_);
    overlay_->setVisible(true);
}

void TextEditBox::visit(Renderer& renderer, const Affine& parentTransform) {
    // The field is never drawn; only the text being typed is, over the game.
    if (active_ != this || !overlay_) return;
    // The overlay is visited by hand with this transform, since Node's own visit is not called;
    // other children of the box are not drawn.
    Affine world = parentTransform.concat(nodeToParentTransform());
    const Size& s = getContentSize();
    const Vec2 corners[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(s.width, 0)),
                             world.apply(Vec2(0, s.height)), world.apply(Vec2(s.width, s.height))};
    renderer.addColorQuad(corners, Color4B{255, 255, 255, 235});
    const auto quad = [&](float x0, float y0, float x1, float y1, const Color4B& color) {
        const Vec2 c[4] = {world.apply(Vec2(x0, y0)), world.apply(Vec2(x1, y0)), world.apply(Vec2(x0, y1)),
                           world.apply(Vec2(x1, y1))};
        renderer.addColorQuad(c, color);
    };
    // The focus frame, so the field reads as the one taking the keys.
    const Color4B focus{64, 112, 208, 255};
    // The bars lie 2 units outside the field. The two horizontal ones cover the corners and the
    // vertical ones stop short of them, so nothing overlaps.
    quad(-2, -2, s.width + 2, 0, focus);
    quad(-2, s.height, s.width + 2, s.height + 2, focus);
    quad(-2, 0, 0, s.height, focus);
    quad(s.width, 0, s.width + 2, s.height, focus);
    overlay_->visit(renderer, world);
    // A steady caret where the next character goes (before the placeholder while there is no text).
    const bool empty = text_.empty() && composition_.empty();
    // While empty, the label holds the placeholder, whose width must not push the caret along.
    const float textWidth = empty ? 0 : overlay_->getContentSize().width * overlay_->getScaleX();
    // The 4 matches the label's left inset. In a field 200 wide, text of 50 puts the caret at 55,
    // while text of 250 is held at 197, so the caret stays inside the field.
    const float caretX = std::min(4 + textWidth + 1, s.width - 3);
    quad(caretX, 5, caretX + 2, s.height - 5, Color4B{fontColor_.r, fontColor_.g, fontColor_.b, 255});
}

} // namespace eng

#pragma once
// Text drawn from a TrueType font: the text is laid out in the label's box (word-wrapped to its width,
// aligned horizontally and vertically) and rendered once into a texture, which the label draws tinted
// with its colour and opacity. "Arial" is served by Liberation Sans; text with Japanese characters by
// a CJK font. A font that cannot be found gives one log line and an empty label.
// Once a pixel font is set (setPixelFont), the system fonts ("Arial", "Helvetica") are drawn with it
// instead, without anti-aliasing, at a whole multiple of its size; characters it lacks come from the
// CJK font, also without anti-aliasing.
#include "engine/scene/LabelBMFont.h"
#include "engine/scene/Node.h"
#include <cstdint>
#include <functional>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class Texture2D;

enum class TextVAlignment { Top, Center, Bottom };

class LabelTTF : public Node {
public:
    // Never null. A zero box sizes the label to its text (no wrapping); a zero box height fits the
    // wrapped text.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(), TextAlignment hAlign = TextAlignment::Center,
                            TextVAlignment vAlign = TextVAlignment::Top);
    ~LabelTTF() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, TextAlignment hAlign, TextVAlignment vAlign);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextAlignment alignment);
    TextAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // One line cut to the box's width with an ellipsis (see TextFit.h), instead of wrapping: for
    // names and other texts that must stay in their column. getString() keeps the whole text.
    void setEllipsis(bool oneLineCut);
    bool getEllipsis() const { return ellipsis_; }
    // When the wrapped text overflows the box at the font size, it is drawn at smallerSize instead
    // (0: never). For messages that must stay inside a panel in every language.
    void setSmallerSizeToFit(float smallerSize);
    // The size the text was last drawn at: the font size, or the smaller one when it did not fit.
    float getDrawnFontSize() const { return drawnSize_; }

    // The rendered text (white, tinted when drawn); null for empty text or a missing font.
    Texture2D* getTexture() const { return texture_.get(); }
    // The lines the text was broken into, after the last layout.
    const std::vector<std::string>& getLines() const { return lines_; }

    void draw(Renderer& renderer, const Affine& transform) override;

    // The font file used for a font name, "" when none is found. Japanese text asks for a CJK font.
    static std::string fontPathFor(const std::string& fontName, bool japanese);
    // A host whose fonts come later (the web page's Japanese font) hears of a character that neither
    // the pixel font nor any font found so far can draw; the label waits. Once the host has added a
    // font file it calls forgetFontLookups: the fonts are looked up again and the waiting labels
    // render again.
    static void setMissingGlyphHandler(std::function<void(uint32_t codepoint)> handler);
    static void forgetFontLookups();
    // True when the text holds kana, CJK ideographs or full-width forms.
    static bool containsJapanese(const std::string& text);

    // The bitmap font (.fnt) that draws the system fonts from now on; "" goes back to TrueType.
    // Labels made before keep their look until they render again.
    static void setPixelFont(const std::string& fntFile);
    // How many times its own size the pixel font is drawn for a font size: the nearest whole
    // multiple of the glyph height, halves rounded down, at least 1.
    static int pixelScaleFor(float fontSize, int glyphHeight);

protected:
    LabelTTF();

private:
    // Tells the missing-glyph handler of the first character neither drawn(cp) nor font can draw.
    void noteMissingGlyph(TTF_Font* font, const std::function<bool(uint32_t)>& drawn);
    void render();
    void renderAtDrawnSize();
    bool renderPixel();
    void noteOverflow(int blockWidth, int blockHeight);
    // The text's lines for a width function: wrapped to wrapWidth, or one line cut with an ellipsis.
    std::vector<std::string> layoutLines(const std::function<int(const std::string&)>& width,
                                         int wrapWidth) const;

    std::string text_, fontName_ = "Arial";
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment hAlign_ = TextAlignment::Center;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    bool ellipsis_ = false;
    float smallerSize_ = 0;
    float drawnSize_ = 12;
    bool overflows_ = false;
    RefPtr<Texture2D> texture_;
    std::vector<std::string> lines_;
};

} // namespace eng

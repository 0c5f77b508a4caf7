#pragma once
// Text drawn from a bitmap font in the BMFont text format (.fnt with one page picture). UTF-8 text,
// several lines ('\n'), aligned left, centre or right inside the label's width; width -1 sizes the
// label to its longest line. A font that cannot be read gives one log line and an empty label.
#include "engine/scene/BMFontConfig.h"
#include "engine/scene/Node.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Texture2D;

enum class TextAlignment { Left, Center, Right };

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);
// Appends the UTF-8 bytes of one code point.
void AppendUtf8(std::string& out, uint32_t cp);

class LabelBMFont : public Node {
public:
    static constexpr float kAutomaticWidth = -1;
    // Never null; without its font the label draws nothing.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile,
                               float width = kAutomaticWidth, TextAlignment alignment = TextAlignment::Left);
    ~LabelBMFont() override;
    bool initWithString(const std::string& text, const std::string& fntFile, float width,
                        TextAlignment alignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setAlignment(TextAlignment alignment);
    void setWidth(float width);
    Texture2D* getTexture() const { return texture_.get(); }
    // Where each drawn glyph lies, in label points (origin bottom-left of the text box).
    std::vector<Rect> getGlyphRects() const;

    void draw(Renderer& renderer, const Affine& transform) override;

private:
    LabelBMFont();
    void layout();

    struct Quad {
        Rect source; // texture pixels
        Rect dest;   // label points, origin bottom-left
    };
    std::string text_;
    std::shared_ptr<const BMFontConfig> config_;
    RefPtr<Texture2D> texture_;
    float width_ = kAutomaticWidth;
    TextAlignment alignment_ = TextAlignment::Left;
    std::vector<Quad> quads_;
};

} // namespace eng

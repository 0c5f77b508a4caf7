#pragma once
// A textured quad. The texture rectangle is in texture points (pixels at content scale 1), origin at
// the texture's top-left; the content size is the rectangle's size; the default anchor is the centre.
#include "engine/scene/Node.h"
#include <string>

namespace eng {

class Texture2D;

class Sprite : public Node {
public:
    // Never null: a picture that cannot be loaded gives a sprite without a texture that draws nothing,
    // so a missing asset costs one log line, not a crash.
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    void setFlipX(bool f) { flipX_ = f; }
    bool isFlipX() const { return flipX_; }
    void setFlipY(bool f) { flipY_ = f; }
    bool isFlipY() const { return flipY_; }

    void draw(Renderer& renderer, const Affine& transform) override;
    // Appends this sprite's two triangles (already transformed) to the renderer's current batch.
    void emitQuad(Renderer& renderer, const Affine& transform) const;

protected:
    Sprite();

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

// Sprites that share one texture, drawn in one call. The capacity is only a hint.
class SpriteBatchNode : public Node {
public:
    // Never null; without its picture the batch has no texture and draws nothing.
    static SpriteBatchNode* create(const std::string& file, unsigned capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = 29);
    ~SpriteBatchNode() override;
    bool initWithTexture(Texture2D* texture, unsigned capacity);
    Texture2D* getTexture() const { return texture_.get(); }
    void visit(Renderer& renderer, const Affine& parentTransform) override;

protected:
    SpriteBatchNode();

private:
    RefPtr<Texture2D> texture_;
};

} // namespace eng

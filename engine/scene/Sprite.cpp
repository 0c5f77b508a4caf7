/*
 * Turns a rectangle of a texture into a transformed quad for the renderer, either sprite by sprite
 * or through a batch node. The creation paths end in the two-argument initWithTexture, which
 * stores the texture and lets the rectangle set the node's size. A lone sprite is drawn through
 * draw, whereas a batch walks its subtree itself and calls emitQuad on the sprites it meets.
 * Creation ignores init results, so a failed load still yields a usable node.
 */
#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {

// Without a texture the result is empty, which gives the sprite zero size.
Rect wholeTexture(const Texture2D* texture) {
    if (!texture) return Rect();
    const Size& s = texture->getContentSize();
    return Rect(0, 0, s.width, s.height);
}

} // namespace

Sprite::Sprite() {
    anchor_ = Vec2(0.5f, 0.5f);
}

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* sprite = new Sprite();
    sprite->init();
    return autoreleased(sprite);
}

Sprite* Sprite::create(const std::string& file) {
    auto* sprite = new Sprite();
    sprite->initWithFile(file);
    return autoreleased(sprite);
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* sprite = new Sprite();
    sprite->initWithFile(file, rect);
    return autoreleased(sprite);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(texture);
    return autoreleased(sprite);
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* sprite = new Sprite();
    sprite->initWithTexture(texture, rect);
    return autoreleased(sprite);
}

bool Sprite::init() {
    return initWithTexture(nullptr, Rect());
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* texture = TextureCache::instance().addImage(file);
    // Runs even for a null texture so that the node itself is initialised; the return value alone
    // reports the failed load.
    initWithTexture(texture);
    return texture != nullptr;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    Texture2D* texture = TextureCache::instance().addImage(file);
    // The requested rectangle is dropped when loading fails. The empty one lets a later setTexture
    // take the whole new texture.
    initWithTexture(texture, texture ? rect : Rect());
    return texture != nullptr;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    return initWithTexture(texture, wholeTexture(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    if (!Node::init()) return false;
    texture_ = texture;
    setTextureRect(rect);
    return true;
}

// Rectangle and content size change together, so a 32 x 16 rectangle makes a 32 x 16 node whatever
// the texture measures.
void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setTexture(Texture2D* texture) {
    texture_ = texture;
    // A rectangle already set survives the swap: a sprite showing 64 x 64 still shows 64 x 64 of a
    // 128 x 128 texture. Call setTextureRect as well when the new picture is laid out differently.
    if (texture && rect_.size.width == 0 && rect_.size.height == 0) setTextureRect(wholeTexture(texture));
}

void Sprite::draw(Renderer& renderer, const Affine& transform) {
    if (!visible_ || !texture_) return;
    emitQuad(renderer, transform);
}

void Sprite::emitQuad(Renderer& renderer, const Affine& transform) const {
    // Batches call this without going through draw, so the texture is tested again here;
    // visibility is the caller's job.
    if (!texture_) return;
    const float w = rect_.size.width, h = rect_.size.height;
    if (w <= 0 || h <= 0) return;
    const Vec2 corners[4] = {transform.apply(Vec2(0, 0)), transform.apply(Vec2(w, 0)),
                             transform.apply(Vec2(0, h)), transform.apply(Vec2(w, h))};
    renderer.addQuad(texture_.get(), corners, rect_, Color4B{color_.r, color_.g, color_.b, opacity_}, flipX_,
                     flipY_);
}

// --- SpriteBatchNode ---

namespace {

// Draws a batch child and its own children in drawing order (below z 0, itself, the rest).
void emitBatched(Renderer& renderer, Node* node, const Affine& parentTransform) {
    // Returning here hides the node's descendants too.
    if (!node->isVisible()) return;
    auto* sprite = dynamic_cast<Sprite*>(node);
    if (!sprite) {
        // A child that is not a sprite gets the parent's transform, because visit applies the
        // node's own; passing the combined one would apply it twice.
        node->visit(renderer, parentTransform);
        return;
    }
    const Affine transform = parentTransform.concat(node->nodeToParentTransform());
    const auto& children = node->getChildren();
    size_t i = 0;
    // Stops at the first child with z of 0 or more, so the list must be sorted by z. With -2, -1,
    // 0, 3 the first two go behind the sprite and the others in front.
    for (; i < children.size() && children[i]->getZOrder() < 0; ++i)
        emitBatched(renderer, children[i], transform);
    sprite->emitQuad(renderer, transform);
    for (; i < children.size(); ++i) emitBatched(renderer, children[i], transform);
}

} // namespace

SpriteBatchNode::SpriteBatchNode() = default;
SpriteBatchNode::~SpriteBatchNode() = default;

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, unsigned capacity) {
    auto* batch = new SpriteBatchNode();
    batch->initWithTexture(TextureCache::instance().addImage(file), capacity);
    return autoreleased(batch);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    auto* batch = new SpriteBatchNode();
    batch->initWithTexture(texture, capacity);
    return autoreleased(batch);
}

// A null texture returns false but leaves an initialised node. The capacity is not read.
bool SpriteBatchNode::initWithTexture(Texture2D* texture, unsigned /*capacity*/) {
    if (!Node::init()) return false;
    texture_ = texture;
    return texture != nullptr;
}

// Sprites below the batch do not get their own visit or draw called, so an override of either in a
// Sprite subclass has no effect here. Their quads carry the sprite's texture, not the batch's.
void SpriteBatchNode::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    const Affine transform = parentTransform.concat(nodeToParentTransform());
    // The children share the batch's texture, so the renderer sends them as one run.
    for (Node* child : getChildren()) emitBatched(renderer, child, transform);
}

} // namespace eng

/*
 * Reports the first sprite found to be cut from a fully transparent rectangle, parents before
 * children. check accepts a null root and hands any other to visit, which recurses through the
 * children and goes back through check for the two scenes of a transition, so either may be null.
 */
#include "front/StrictArtChecker.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"

#include <cstdio>

namespace front {

using namespace eng;

bool StrictArtChecker::check(Node* root, std::string& failure) {
    return !root || visit(root, failure);
}

bool StrictArtChecker::visit(Node* node, std::string& failure) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        Texture2D* texture = sprite->getTexture();
        const Rect& r = sprite->getTextureRect();
        if (texture && r.size.width > 0 && r.size.height > 0) {
            // The address of a freed texture can be reused by a new one; the path in the key tells
            // the two apart when their paths differ.
            Key key{texture, texture->getPath(), r.origin.x, r.origin.y, r.size.width, r.size.height};
            // Inserting first means the pixel test runs only for a key not met before. A failing
            // key stays in the set too, so a later check passes over it.
            if (checked_.insert(key).second && texture->isRegionTransparent(r)) {
                const std::string file = texture->getPath().empty() ? "a texture made in memory"
                                                                    : "\"" + texture->getPath() + "\"";
                char rect[96];
                std::snprintf(rect, sizeof rect, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width,
                              r.size.height);
                failure = "a sprite cut from a fully transparent region of " + file + " at rectangle " + rect;
                return false;
            }
        }
    }
    if (auto* transition = dynamic_cast<TransitionScene*>(node)) {
        if (!check(transition->getOutScene(), failure) || !check(transition->getInScene(), failure))
            return false;
    }
    // Nothing changes the tree while we walk it, so no copy is needed.
    for (Node* child : node->getChildren())
        if (!visit(child, failure)) return false;
    return true;
}

} // namespace front

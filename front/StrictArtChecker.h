#pragma once
// --strict-art: a sprite whose texture rectangle lies wholly in a transparent part of its texture draws
// nothing, which is almost always a wrong atlas rectangle. The checker walks the scene tree (and both
// scenes of a transition) and remembers every (texture, rectangle) pair it has already looked at, so a
// frame costs a tree walk and set lookups.
#include "engine/core/Geometry.h"

#include <set>
#include <string>
#include <tuple>

namespace eng {
class Node;
class Texture2D;
} // namespace eng

namespace front {

class StrictArtChecker {
public:
    // False with a description of the first offending sprite under root.
    bool check(eng::Node* root, std::string& failure);
    size_t checkedCount() const { return checked_.size(); }

private:
    bool visit(eng::Node* node, std::string& failure);
    using Key = std::tuple<const eng::Texture2D*, std::string, float, float, float, float>;
    std::set<Key> checked_;
};

} // namespace front

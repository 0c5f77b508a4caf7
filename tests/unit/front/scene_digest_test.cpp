// The scene digest of --trace-scene: the determinism test compares these lines, so a digest that misses
// a change anywhere in the tree would let two diverging runs pass.
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "front/Trace.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Tree {
    eng::RefPtr<eng::Node> root{eng::Node::create()};
    eng::Node* leaf = nullptr;
    Tree() {
        eng::Node* middle = eng::Node::create();
        leaf = eng::Node::create();
        middle->addChild(leaf);
        root->addChild(middle);
        root->addChild(eng::Node::create());
    }
};

TEST(SceneDigestTest, SameTreesAgreeAndAnyChangeDeepInTheTreeShows) {
    const std::string untouched = front::SceneDigest(*Tree().root);
    EXPECT_EQ(untouched.size(), 16u);
    EXPECT_EQ(front::SceneDigest(*Tree().root), untouched);

    const std::pair<const char*, std::function<void(eng::Node&)>> changes[] = {
        {"moved by a tiny step",
         [](eng::Node& n) {
             n.setPosition({0.0001f, 0});
         }},
        {"rotated", [](eng::Node& n) { n.setRotation(90); }},
        {"scaled", [](eng::Node& n) { n.setScale(2); }},
        {"hidden", [](eng::Node& n) { n.setVisible(false); }},
        {"faded", [](eng::Node& n) { n.setOpacity(128); }},
        {"given a child", [](eng::Node& n) { n.addChild(eng::Node::create()); }},
    };
    for (const auto& [what, change] : changes) {
        Tree tree;
        change(*tree.leaf);
        EXPECT_NE(front::SceneDigest(*tree.root), untouched) << "leaf " << what;
    }
    eng::AutoreleasePool::drain();
}

} // namespace

/*
 * Checks the node tree: child order, what entering, leaving and clean-up do to running work,
 * transforms, and the flip between UI and GL coordinates. Most of the tests that need a live tree
 * get one from runScene and then step frames, while the order and transform tests work on loose
 * nodes held by a RefPtr. Probes record draw order and destruction. Pointers from create are
 * autoreleased, so after a frame a node lives only if a parent, the director or a RefPtr holds it.
 */
#include "EngineFixture.h"

#include "engine/action/Action.h"
#include "engine/render/Renderer.h"

#include <memory>

using namespace eng;

namespace {

// Writes its tag into a shared list when drawn.
class DrawProbe : public Node {
public:
    static DrawProbe* create(int tag, std::vector<int>* drawn) {
        auto* node = new DrawProbe(drawn);
        node->setTag(tag);
        return autoreleased(node);
    }
    // Ignores the renderer and the transform, since only the order of the calls is of interest.
    void draw(Renderer&, const Affine&) override { drawn_->push_back(getTag()); }

private:
    explicit DrawProbe(std::vector<int>* drawn) : drawn_(drawn) {}
    std::vector<int>* drawn_;
};

// Counts its own destruction.
class CountedNode : public Node {
public:
    static CountedNode* create(int* destroyed) { return autoreleased(new CountedNode(destroyed)); }
    ~CountedNode() override { ++*destroyed_; }

private:
    explicit CountedNode(int* destroyed) : destroyed_(destroyed) {}
    // The counter is a local of the test, so it must still exist when the last of these nodes
    // dies.
    int* destroyed_;
};

std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

Scene* runScene() {
    Scene* scene = Scene::create();
    Director::instance().runWithScene(scene);
    // A frame with a dt of 0 makes the scene the running one without moving time on. It also
    // drains the pool, so from here on the director is what keeps the returned scene alive.
    EngineTest::frame(0);
    return scene;
}

} // namespace

using CoreNodeTest = EngineTest;

TEST_F(CoreNodeTest, ChildrenOrderByZThenArrivalAndVisitDrawsNegativeZFirst) {
    std::vector<int> drawn;
    RefPtr<DrawProbe> parent = DrawProbe::create(100, &drawn);
    // The index is the tag. Tags 1 and 4 share -1, tag 2 has 0, and tags 0 and 3 share 2, which
    // gives 1, 4, 2, 0, 3 when equals stay in order of arrival.
    const int zs[] = {2, -1, 0, 2, -1};
    for (int tag = 0; tag < 5; ++tag) parent->addChild(DrawProbe::create(tag, &drawn), zs[tag]);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{1, 4, 2, 0, 3}));

    // Reordering counts as a new arrival among its equals.
    parent->reorderChild(parent->getChildByTag(0), -1);
    // Tag 4 has z -1 already. Setting the same value again still counts as an arrival and moves it
    // behind tag 0.
    parent->getChildByTag(4)->setZOrder(-1);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{1, 0, 4, 2, 3}));

    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    ASSERT_TRUE(renderer);
    parent->getChildByTag(2)->setVisible(false);
    parent->visit(*renderer, Affine{});
    // Tags 1, 0 and 4 have negative z and come before the parent's own 100, and tag 3 comes after
    // it. Tag 2 is hidden and draws nothing.
    EXPECT_EQ(drawn, (std::vector<int>{1, 0, 4, 100, 3}));
}

TEST_F(CoreNodeTest, ScheduledFunctionMayRemoveItsOwnNodeAndASibling) {
    Scene* scene = runScene();
    int destroyed = 0;
    Node* first = CountedNode::create(&destroyed);
    Node* second = CountedNode::create(&destroyed);
    Node* third = CountedNode::create(&destroyed);
    scene->addChild(first);
    scene->addChild(second);
    scene->addChild(third);
    frame(); // the pool lets go: the scene holds the only references now

    int secondRuns = 0, thirdRuns = 0;
    first->schedule(
        [&](float) {
            scene->removeChild(second, true);
            first->removeFromParent(); // destroys the node whose function is running
        },
        "remove");
    second->schedule([&](float) { ++secondRuns; }, "count");
    third->schedule([&](float) { ++thirdRuns; }, "count");
    // Gives the node an unfinished action as well, so its death in the middle of an update has to
    // take care of both kinds of work.
    first->runAction(Sequence::create({DelayTime::create(1), CallFunc::create([] {})}));

    frame();
    EXPECT_EQ(destroyed, 2);
    // second was scheduled after first, so its turn would have come later in the same update. The
    // removal takes effect before that.
    EXPECT_EQ(secondRuns, 0);
    EXPECT_EQ(thirdRuns, 1);
    EXPECT_EQ(tagsOf(scene).size(), 1u);
    EXPECT_EQ(scene->getChildren().front(), third);
    frame();
    EXPECT_EQ(thirdRuns, 2);
}

TEST_F(CoreNodeTest, ActionCallbackMayRemoveItsNodeAndAllSiblings) {
    Scene* scene = runScene();
    Node* holder = Node::create();
    scene->addChild(holder);
    for (int i = 0; i < 3; ++i) holder->addChild(Node::create());
    // The middle child, so that the callback removes siblings on both sides of the node whose
    // action is running.
    Node* victim = holder->getChildren()[1];
    victim->runAction(Sequence::create(
        {DelayTime::create(1.0f / 60), CallFuncN::create([holder](Node*) { holder->removeAllChildren(); })}));
    // The delay lasts one frame, so three frames are enough for the callback to come and for at
    // least one update to follow the removal.
    frames(3);
    EXPECT_EQ(holder->getChildrenCount(), 0u);
}

TEST_F(CoreNodeTest, WorkStartedBeforeEnteringWaitsAndExitPausesIt) {
    Scene* scene = runScene();
    // The RefPtr holds the node while it has no parent. Without it the first frame's drain would
    // destroy it.
    RefPtr<Node> node = Node::create();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    // 60 points in one second is one point per frame, so any frame that ran the action would show
    // in the position.
    node->runAction(MoveBy::create(1.0f, {60, 0}));
    frames(5);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0);

    scene->addChild(node);
    EXPECT_TRUE(node->isRunning());
    frames(5);
    EXPECT_EQ(ticks, 5);
    const float moved = node->getPositionX();
    EXPECT_GT(moved, 0);

    scene->removeChild(node, false); // kept, paused
    EXPECT_FALSE(node->isRunning());
    frames(5);
    EXPECT_EQ(ticks, 5);
    EXPECT_EQ(node->getPositionX(), moved);

    // Work goes on from where it was paused: the tick count continues from 5 and the position from
    // moved, not from the start.
    scene->addChild(node);
    frame();
    EXPECT_EQ(ticks, 6);
    EXPECT_GT(node->getPositionX(), moved);

    scene->removeChild(node, true); // clean-up stops everything for good
    // Adding the node again resumes paused work only. After a clean-up there is none left, so
    // ticks stays at 6.
    scene->addChild(node);
    frames(3);
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CoreNodeTest, ExitAndCleanupReachTheWholeSubtree) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    // The subtree is complete before it joins the scene, so entering has to travel down two levels
    // to set the grandchild running.
    scene->addChild(parent);
    int ticks = 0;
    grandchild->schedule([&](float) { ++ticks; }, "tick");
    EXPECT_TRUE(grandchild->isRunning());
    frame();
    EXPECT_EQ(ticks, 1);

    // Keeps the whole subtree alive through the removal, as grandchild is a plain pointer that is
    // still read below.
    RefPtr<Node> keep(parent);
    scene->removeChild(parent, true);
    EXPECT_FALSE(grandchild->isRunning());
    // An exit alone would pause the function but leave it scheduled. That it is gone shows that
    // clean-up reached the grandchild.
    EXPECT_FALSE(Director::instance().getScheduler().isScheduled(grandchild, "tick"));
}

TEST_F(CoreNodeTest, TransformsFollowAnchorScaleAndClockwiseRotation) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 200);
    RefPtr<Node> node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(10, 10);
    parent->addChild(node);

    struct Case {
        // World is parent + position + the scaled and rotated offset from the anchor, which lies
        // at (20, 10) in a 40x20 node. For scale (2, 3) and local (0, 0) that is 110 - 20 * 2 = 70
        // and 210 - 10 * 3 = 180. At 90 degrees the offset (20, 0) becomes (0, -20), giving (110,
        // 190).
        float scaleX, scaleY, rotation;
        Vec2 local, world;
    };
    const Case cases[] = {
        {1, 1, 0, {20, 10}, {110, 210}}, // the anchor sits on the position
        {1, 1, 0, {0, 0}, {90, 200}},      {2, 3, 0, {0, 0}, {70, 180}},
        {1, 1, 90, {40, 10}, {110, 190}}, // the right edge turns downwards
        {1, 1, -90, {40, 10}, {110, 230}},
    };
    for (const Case& c : cases) {
        // The node is reused, so every case sets all three values and nothing carries over from
        // the one before.
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        const Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.world.x, 1e-3) << c.rotation;
        EXPECT_NEAR(world.y, c.world.y, 1e-3) << c.rotation;
        const Vec2 back = node->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }

    // Scenes keep their corner at the position; the centre anchor is only a pivot.
    RefPtr<Scene> scene = Scene::create();
    EXPECT_EQ(scene->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(scene->convertToWorldSpace({0, 0}), Vec2(0, 0));
    // Layers too: a centre anchor makes a zoom about the screen's centre.
    RefPtr<Layer> layer = Layer::create();
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(0, 0));
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setScale(2);
    // The layer fills the 320x480 window, so its pivot is (160, 240). At scale 2 the corner lands
    // at 160 - 320 = -160 and 240 - 480 = -240, while the pivot stays in place.
    EXPECT_EQ(layer->convertToWorldSpace({0, 0}), Vec2(-160, -240));
    EXPECT_EQ(layer->convertToWorldSpace({160, 240}), Vec2(160, 240));
}

TEST_F(CoreNodeTest, UiAndGlPointsConvertBothWays) {
    Director& director = Director::instance();
    EXPECT_EQ(director.getWinSize(), Size(320, 480));
    // UI points count down from the top and GL points up from the bottom, so y becomes 480 - y and
    // x stays. The same formula serves both directions.
    EXPECT_EQ(director.convertToGL({10, 30}), Vec2(10, 450));
    EXPECT_EQ(director.convertToUI({10, 450}), Vec2(10, 30));
    EXPECT_EQ(director.convertToGL({0, 480}), Vec2(0, 0));

    RefPtr<Touch> touch = adopt(new Touch(3, {20, 40}));
    // The old point becomes the previous one. Both read back in GL points, 480 - 60 = 420 and 480
    // - 40 = 440, while the start location stays in view points.
    touch->moveTo({25, 60});
    EXPECT_EQ(touch->getLocation(), Vec2(25, 420));
    EXPECT_EQ(touch->getPreviousLocation(), Vec2(20, 440));
    EXPECT_EQ(touch->getStartLocationInView(), Vec2(20, 40));
}

TEST_F(CoreNodeTest, LayerColorFillsItsRectangleInGlPoints) {
    std::unique_ptr<Renderer> renderer(Renderer::createSoftware());
    ASSERT_TRUE(renderer);
    Director::instance().setRenderer(renderer.get());
    Scene* scene = runScene();
    LayerColor* layer = LayerColor::create({200, 0, 0, 255}, 100, 50);
    // The layer covers x from 20 to 119 and the lowest 50 rows, which are rows 430 to 479 counted
    // from the top.
    layer->setPosition(20, 0);
    scene->addChild(layer);
    Director::instance().drawScene();
    // The director lets go of the renderer before the unique_ptr destroys it. The pixels can still
    // be read, since the test owns the renderer.
    Director::instance().setRenderer(nullptr);

    const std::vector<uint8_t> pixels = renderer->readPixels();
    auto redAt = [&](int x, int uiY) { return pixels[(size_t(uiY) * 320 + x) * 4]; };
    EXPECT_EQ(redAt(30, 470), 200); // bottom-left of the screen
    EXPECT_EQ(redAt(10, 470), 0);
    EXPECT_EQ(redAt(30, 420), 0);
    // The last column and the last row that are still inside, so a rectangle one pixel short would
    // fail here.
    EXPECT_EQ(redAt(119, 479), 200);
}

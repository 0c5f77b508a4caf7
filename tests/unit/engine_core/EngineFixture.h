#pragma once
// Every engine test starts and ends with an empty director and a drained pool.
#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class EngineTest : public ::testing::Test {
public:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    static void clean() {
        eng::Director::instance().reset();
        eng::AutoreleasePool::drain();
    }
    // Outlives the scenes: TearDown empties the director before the fixture goes.
    std::vector<std::string> journal;

    static void frame(float dt = 1.0f / 60) { eng::Director::instance().mainLoop(dt, false); }
    static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
};

// A scene that writes its lifecycle calls into a shared journal ("A+" enter, "A-" exit, "Ac" cleanup,
// "A~" destroyed).
class JournalScene : public eng::Scene {
public:
    static JournalScene* create(std::string name, std::vector<std::string>* journal) {
        auto* scene = new JournalScene(std::move(name), journal);
        scene->init();
        return eng::autoreleased(scene);
    }
    ~JournalScene() override { journal_->push_back(name_ + "~"); }
    void onEnter() override {
        journal_->push_back(name_ + "+");
        Scene::onEnter();
    }
    void onExit() override {
        journal_->push_back(name_ + "-");
        Scene::onExit();
    }
    void cleanup() override {
        journal_->push_back(name_ + "c");
        Scene::cleanup();
    }

private:
    JournalScene(std::string name, std::vector<std::string>* journal)
        : name_(std::move(name)), journal_(journal) {}
    std::string name_;
    std::vector<std::string>* journal_;
};

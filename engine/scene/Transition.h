#pragma once
// Scene transitions. A transition is itself a scene: the director shows it, and when it is done it
// replaces itself with the incoming scene.
#include "engine/scene/Scene.h"

namespace eng {

class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    ~TransitionScene() override;

protected:
    bool initWithDuration(float duration, Scene* in);
    // Cleans the outgoing scene up if the scene change asked for it and hands the screen to the
    // incoming scene (from the next frame).
    void finish();
    RefPtr<Scene> in_, out_;
    float duration_ = 0;
    bool cleanupOut_ = true; // taken from the director when the transition starts
    bool finished_ = false;
};

// The outgoing scene fades into a colour, then the colour fades into the incoming scene, half the
// duration each.
class TransitionFade : public TransitionScene {
public:
    // Null only without an incoming scene.
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = {0, 0, 0});
    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const Affine& parentTransform) override;

private:
    bool initWithDuration(float duration, Scene* in, const Color3B& color);
    void step(float dt);
    Color3B color_;
    float elapsed_ = 0;
    bool swapped_ = false;
};

} // namespace eng

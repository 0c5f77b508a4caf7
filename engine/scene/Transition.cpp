/*
 * Runs a scene change as a scene of its own: it holds the incoming and outgoing scenes, draws one
 * of them under a coloured cover, and finally asks the director for the incoming one. A scheduled
 * step advances the time and switches the scene at the midpoint, while visit() only turns that
 * state into a picture.
 */
#include "engine/scene/Transition.h"

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace eng {

namespace {
const std::string kStepKey = "__transition";
// Steps of 1/60 s add up to a little less than the duration in float.
constexpr float kTimeSlack = 1e-4f;
} // namespace

TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float duration, Scene* in) {
    if (!in || !Scene::init()) return false;
    duration_ = std::max(0.0f, duration);
    in_ = in;
    Scene* running = Director::instance().getRunningScene();
    // When the incoming scene is already running, there is no outgoing scene to stop, clean up or
    // draw.
    if (running != in) out_ = running;
    return true;
}

void TransitionScene::finish() {
    if (finished_) return;
    finished_ = true;
    if (out_ && cleanupOut_) out_->cleanup();
    Director& director = Director::instance();
    // Someone else changed the scene meanwhile: theirs wins.
    if (director.getRunningScene() == this && !director.hasPendingScene()) director.replaceScene(in_.get());
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* transition = new TransitionFade;
    if (transition->initWithDuration(duration, scene, color)) return autoreleased(transition);
    delete transition;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* in, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, in)) return false;
    color_ = color;
    return true;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    cleanupOut_ = Director::instance().isSendCleanupToScene();
    // The outgoing scene stands still under the fade; the incoming one enters when it owns the screen.
    if (out_ && out_->isRunning()) out_->onExit();
    // A finished transition that is entered again does not restart its clock.
    if (!finished_) schedule([this](float dt) { step(dt); }, kStepKey, Scheduler::Pace::Animates);
}

void TransitionFade::onExit() {
    unschedule(kStepKey);
    Scene::onExit();
}

void TransitionFade::step(float dt) {
    elapsed_ += dt;
    // The swap comes when the cover is full, so the change of picture is hidden.
    if (elapsed_ + kTimeSlack >= duration_ * 0.5f) swapped_ = true;
    if (elapsed_ + kTimeSlack >= duration_) {
        // Unscheduling first ends the stepping even when finish() leaves the director's choice
        // alone.
        unschedule(kStepKey);
        finish();
    }
}

void TransitionFade::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    Scene* shown = swapped_ ? in_.get() : out_.get();
    if (shown) shown->visit(renderer, parentTransform);

    const float half = duration_ * 0.5f;
    float cover = 1.0f;
    // The cover rises to 1 at the midpoint and falls back to 0. For a duration of 1, elapsed times
    // 0.25 and 0.75 both give 0.5, or alpha 128. With no duration it stays 1 until the first step
    // finishes the transition.
    if (half > 0) cover = swapped_ ? 1.0f - (elapsed_ - half) / half : elapsed_ / half;
    cover = std::clamp(cover, 0.0f, 1.0f);
    const auto alpha = static_cast<uint8_t>(cover * 255.0f + 0.5f);
    if (alpha == 0) return;
    const Size win = Director::instance().getWinSize();
    const Vec2 corners[4] = {parentTransform.apply({0, 0}), parentTransform.apply({win.width, 0}),
                             parentTransform.apply({0, win.height}),
                             parentTransform.apply({win.width, win.height})};
    renderer.addColorQuad(corners, Color4B{color_.r, color_.g, color_.b, alpha});
}

} // namespace eng

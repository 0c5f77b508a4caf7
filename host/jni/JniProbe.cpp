// A diagnostics entry for test hosts: answers questions about the running game as short texts, and
// lets a test host open a tweet from a layer of its own. Nothing here runs unless a host asks.
#include "app/GameAppBase.h"
#include "app/LayerBase.h"
#include "composition/LaunchLayer.h"
#include "engine/core/Director.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Transition.h"
#include "host/jni/GameRuntime.h"
#include "host/jni/JniEnv.h"
#include "title/TitleLayer.h"
#include <string>
#include <vector>

namespace {

// A layer that remembers the tweet results it was given.
class ProbeLayer : public LayerBase {
public:
    // Construction and initialisation are separate steps. A layer that fails to initialise is
    // deleted directly; a good one is handed to the autorelease pool, so a caller that wants to
    // keep it must take a reference.
    static ProbeLayer* create() {
        auto* layer = new ProbeLayer();
        if (!layer->initWithColor({0, 0, 0, 0})) {
            delete layer;
            return nullptr;
        }
        return eng::autoreleased(layer);
    }
    // Appends instead of overwriting, so a test can see the order of results and notice a repeated
    // one.
    void SendTweetEnd(int result) override { results.push_back(result); }
    std::vector<int> results;
};

// A reference besides the scene's, which keeps the layer and its results reachable until
// dropLayer.
eng::RefPtr<ProbeLayer> gProbeLayer;
// The results as they stood when the layer was dropped; the next drop replaces them.
std::vector<int> gDroppedResults;

std::string SceneName() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return "none";
    // Tested before the children, because during a transition the transition itself is the running
    // scene.
    if (dynamic_cast<eng::TransitionScene*>(scene)) return "transition";
    for (eng::Node* child : scene->getChildren()) {
        if (dynamic_cast<LaunchLayer*>(child)) return "launch";
        if (dynamic_cast<TitleLayer*>(child)) return "title";
    }
    return "other";
}

// Answers -1 both without a scene and when no direct child is a launch layer.
int LaunchState() {
    eng::Scene* scene = eng::Director::instance().getRunningScene();
    if (!scene) return -1;
    for (eng::Node* child : scene->getChildren())
        if (auto* launch = dynamic_cast<LaunchLayer*>(child)) return launch->GetState();
    return -1;
}

// Values 1, 0, 2 give "1,0,2"; an empty list gives an empty text.
std::string Join(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

// Commands are matched exactly, except "string " and "tweet ", whose argument is all that follows
// the space: hence substr(7) and substr(6).
std::string Answer(const std::string& command) {
    GameRuntime& runtime = GameRuntime::instance();
    eng::Director& director = eng::Director::instance();
    if (command == "state") {
        return "apps=" + std::to_string(runtime.appsCreated()) +
               " launchLayers=" + std::to_string(LaunchLayer::CreatedCount()) +
               " reloads=" + std::to_string(runtime.contextReloads()) +
               " frames=" + std::to_string(director.frameCount()) + " scene=" + SceneName() +
               " launchState=" + std::to_string(LaunchState()) +
               " ended=" + (director.isEnded() ? "1" : "0") +
               " textures=" + std::to_string(eng::TextureCache::instance().count());
    }
    if (command == "steppedClock") {
        runtime.UseSteppedClock();
        return "ok";
    }
    GameAppBase* app = GameAppBase::current();
    // Also "0" when there is no app yet.
    if (command == "internet") return app && app->IsInternetConnection() ? "1" : "0";
    if (command.rfind("string ", 0) == 0) return app ? app->GetString(command.substr(7).c_str()) : "";
    if (command.rfind("tweet ", 0) == 0) {
        eng::Scene* scene = director.getRunningScene();
        if (!app || !scene) return "no scene";
        // Made on the first tweet and then reused, so the results of later tweets collect in the
        // same list.
        if (!gProbeLayer) {
            gProbeLayer = ProbeLayer::create();
            scene->addChild(gProbeLayer);
        }
        app->SendTweetText(command.substr(6).c_str(), gProbeLayer);
        return "ok";
    }
    if (command == "tweetResults") return gProbeLayer ? Join(gProbeLayer->results) : Join(gDroppedResults);
    if (command == "dropLayer") {
        if (gProbeLayer) {
            // The order matters: the results are copied while the layer still exists, then the
            // scene's reference and this one go, and the pool is drained last so that a release
            // still waiting there happens before the answer.
            gDroppedResults = gProbeLayer->results;
            gProbeLayer->removeFromParent();
            gProbeLayer = nullptr;
            eng::AutoreleasePool::drain();
        }
        return "ok";
    }
    return "unknown";
}

} // namespace

extern "C" JNIEXPORT jstring JNICALL Java_jp_co_brindlecor_marrowgate_NativeProbe_query(JNIEnv* env, jclass,
                                                                                        jstring command) {
    // A null command becomes an empty text and is answered "unknown".
    return jni::NewString(env, Answer(jni::ToUtf8(env, command)).c_str());
}

/*
 * Builds hooks that work with the engine alone: starting shows the demo scene, settings go to
 * UserDefault, and two conditions let a caller compare the scene or a setting with an expected
 * value. The conditions and the sceneName hook share demoSceneName, so both use the same words for
 * a scene.
 */
#include "front/DemoHooks.h"

#include "engine/core/Director.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Scene.h"
#include "front/DemoScene.h"

namespace front {

namespace {

std::string demoSceneName(eng::Scene* scene) {
    if (!scene) return "none";
    if (dynamic_cast<DemoScene*>(scene)) return "demo";
    return "scene";
}

} // namespace

void ShowDemoScene() {
    eng::Director& director = eng::Director::instance();
    DemoScene* scene = DemoScene::create();
    // A scene that is pending but not yet running counts too, so a second start before the first
    // has taken effect replaces it.
    if (director.getRunningScene() || director.hasPendingScene())
        director.replaceScene(scene);
    else
        director.runWithScene(scene);
}

GameHooks MakeDemoHooks() {
    GameHooks hooks;
    hooks.start = [](const StartRequest&, std::string&) {
        ShowDemoScene();
        return true;
    };
    hooks.sceneName = demoSceneName;
    hooks.saveSetting = [](const std::string& key, const std::string& value, std::string& error) {
        eng::UserDefault& store = eng::UserDefault::instance();
        store.setStringForKey(key, value);
        if (store.flush()) return true;
        error = "the settings file could not be written";
        return false;
    };
    hooks.conditions.add("scene", 1, [](const ConditionArgs& args, std::string& found) {
        // Asks for the entering scene, and fills found before comparing, so a mismatch can still
        // be reported.
        const std::string name = demoSceneName(eng::Director::instance().getEnteringScene());
        found = "scene " + name;
        return !args.empty() && args[0] == name;
    });
    hooks.conditions.add("setting", ConditionRegistry::kRestOfLine,
                         [](const ConditionArgs& args, std::string& found) {
                             if (args.size() < 2) return false;
                             eng::UserDefault& store = eng::UserDefault::instance();
                             // A missing key is told apart from a stored value that differs; both
                             // fail, with different texts in found.
                             if (!store.hasKey(args[0])) {
                                 found = "no setting " + args[0];
                                 return false;
                             }
                             const std::string value = store.getStringForKey(args[0]);
                             found = "setting " + args[0] + " " + value;
                             return value == args[1];
                         });
    return hooks;
}

} // namespace front

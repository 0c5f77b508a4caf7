#pragma once
// What the library keeps between the host activity's calls: the one GameApp, the renderer and the
// JNI host. The renderer's initialisation either starts the game (first call) or, when the process
// survived and only the GL context was re-created, reloads textures and nothing else.
#include "composition/GameApp.h"
#include "engine/render/Renderer.h"
#include "front/FrameLoop.h"
#include "host/jni/JniHost.h"
#include <memory>
#include <string>

class GameRuntime {
public:
    static GameRuntime& instance();

    void SetDirectories(const std::string& resourceDir, const std::string& writableDir);
    void InitRenderer(int width, int height);
    // One draw callback of the host: the game frames real time makes due (any display rate), then
    // one picture.
    void DrawFrame();
    // Test hosts: every draw callback counts as one frame interval of time, whatever the clock says.
    void UseSteppedClock() { steppedClock_ = true; }
    // Surface pixels to UI points of the design screen (shown whole, centred).
    eng::Vec2 ToDesign(float x, float y) const;

    void Pause();
    void Resume();

    GameApp* app() const { return app_.get(); }
    int appsCreated() const { return appsCreated_; }
    int contextReloads() const { return contextReloads_; }

private:
    GameRuntime() = default;
    void Start(int width, int height);
    void ReloadContext(int width, int height);

    JniHost host_;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<eng::Renderer> renderer_;
    int surfaceWidth_ = 320, surfaceHeight_ = 480;
    int appsCreated_ = 0;
    int contextReloads_ = 0;
    bool paused_ = false;
    bool steppedClock_ = false;
    double steppedNow_ = 0;
    // The host's sensor callback feeds the director itself; the loop only steps and draws.
    front::FrameLoop loop_{front::FrameLoop::Host{}};
};

/*
 * Carries one game through the host's separate calls for surface set-up, drawing, touches and
 * pausing. The first InitRenderer builds the renderer and the app. Later ones find app_ set and
 * only restore graphics state, so the running game keeps its progress. DrawFrame, Pause and Resume
 * do nothing until that app exists, and the surface size stored by InitRenderer is what ToDesign
 * scales by.
 */
#include "host/jni/GameRuntime.h"

#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/TaskQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Texture2D.h"
#include <algorithm>
#include <chrono>

GameRuntime& GameRuntime::instance() {
    static GameRuntime runtime;
    return runtime;
}

void GameRuntime::SetDirectories(const std::string& resourceDir, const std::string& writableDir) {
    if (!resourceDir.empty()) eng::FileUtils::instance().setResourceDirectory(resourceDir);
    if (!writableDir.empty()) eng::FileUtils::instance().setWritablePath(writableDir);
}

void GameRuntime::InitRenderer(int width, int height) {
    // A zero or negative size leaves the last good one in place (320 by 480 at first), but the
    // start or reload below still runs.
    if (width > 0 && height > 0) {
        surfaceWidth_ = width;
        surfaceHeight_ = height;
    }
    if (app_)
        ReloadContext(width, height);
    else
        Start(width, height);
}

void GameRuntime::Start(int, int) {
    // The bridge and the renderer are installed before GameApp is constructed and run, so both are
    // already there for its start-up code.
    eng::MarkMainThread();
    SetHostBridge(&host_);
    renderer_.reset(eng::Renderer::createSoftware(320, 480));
    eng::Director::instance().setRenderer(renderer_.get());
    app_ = std::make_unique<GameApp>();
    ++appsCreated_;
    app_->run();
}

void GameRuntime::ReloadContext(int, int) {
    // The device textures are gone with the old context; the cached ones come back from their files
    // and the game's own refresh follows from the foreground hook.
    if (renderer_) renderer_->loseContext();
    eng::TextureCache::instance().reloadAllTextures();
    eng::NotificationCenter::instance().post("event_come_to_foreground");
    ++contextReloads_;
}

void GameRuntime::DrawFrame() {
    if (!app_) return;
    eng::Director& director = eng::Director::instance();
    if (!director.isAnimating()) return;
    double now = 0;
    if (steppedClock_) {
        // Stepped time advances only on callbacks that get past the checks above, so it stands
        // still while the director is not animating.
        steppedNow_ += director.getAnimationInterval();
        now = steppedNow_;
    } else {
        now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // The surface must be drawn at every callback, new frame or not.
    loop_.tick(now, front::FrameLoop::Present::Always);
}

eng::Vec2 GameRuntime::ToDesign(float x, float y) const {
    eng::Size design = eng::Director::instance().getWinSize();
    // The smaller ratio fits the whole design. A 1080x1920 surface with a 320x480 design gives
    // min(3.375, 4) = 3.375 and offsets 0 and 150, so y = 150 maps to 0; touches in the bars fall
    // outside the design's range.
    float scale = std::min(surfaceWidth_ / design.width, surfaceHeight_ / design.height);
    if (scale <= 0) scale = 1;
    float offsetX = (surfaceWidth_ - design.width * scale) / 2;
    float offsetY = (surfaceHeight_ - design.height * scale) / 2;
    return {(x - offsetX) / scale, (y - offsetY) / scale};
}

void GameRuntime::Pause() {
    // A repeated Pause stops here, so the app gets one background call per matching Resume.
    if (!app_ || paused_) return;
    paused_ = true;
    app_->applicationDidEnterBackground();
}

void GameRuntime::Resume() {
    if (!app_ || !paused_) return;
    paused_ = false;
    eng::Director::instance().restartFrameClock();
    app_->applicationWillEnterForeground();
}

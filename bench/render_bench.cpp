// One frame of a 320 x 480 scene on the software renderer: 1,000 sprites of 16 x 16 pixels drawn at
// scale 2, in four sprite batch nodes of 250 (one texture each), each sprite stepping to the side and
// back. The logic step and the drawing are measured apart, and the drawing against its floor: the same
// quads sent straight to SDL_RenderGeometry, one call per texture (the engine's fast paths for pixel
// art at scale 2 may beat it). The draw calls printed are the renderer's own count (drawCalls(): a
// run of one texture counts once, a piece drawn on its own counts one), beside the four batches, the
// fewest there could be. Five repetitions in random interleaved order, the medians.
#include "bench/BenchFigures.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// These two multiply to the 4 x 250 = 1,000 sprites each benchmark reports as items per iteration,
// so the rates printed are sprites per second.
constexpr int kBatches = 4;
constexpr int kSpritesPerBatch = 250;
constexpr int kSide = 16; // texture pixels; drawn at scale 2 like the game's pixel art

// Everything the three benchmarks share. Entry i of textures, rawVertices and rawIndices belongs
// to the same batch, and the raw benchmark relies on that pairing.
struct BenchScene {
    std::unique_ptr<eng::Renderer> renderer;
    std::vector<eng::RefPtr<eng::Texture2D>> textures;
    eng::RefPtr<eng::Scene> scene;
    // The same quads, already in SDL coordinates, one run per texture.
    std::vector<std::vector<SDL_Vertex>> rawVertices;
    // Six entries per sprite, counted from the start of the vertex run at the same position in
    // rawVertices.
    std::vector<std::vector<int>> rawIndices;
};

// Builds the scene on the first call and hands the same one to every later caller, so each
// benchmark must call it before its timed loop to keep the setup out of the figures.
BenchScene& Shared() {
    static BenchScene* s = [] {
        auto* b = new BenchScene();
        b->renderer.reset(eng::Renderer::createSoftware());
        eng::Director& director = eng::Director::instance();
        // The director gets a plain pointer while BenchScene keeps the ownership; main takes the
        // pointer back at the end.
        director.setRenderer(b->renderer.get());
        b->scene = eng::Scene::create();
        for (int t = 0; t < kBatches; ++t) {
            std::vector<uint8_t> pixels(kSide * kSide * 4);
            for (size_t i = 0; i < pixels.size(); i += 4) {
                // The cast keeps the low eight bits, so colours wrap round: for t = 3 and i = 100
                // the sum is 280 and the byte stored is 24.
                pixels[i] = uint8_t(60 * t + i);
                pixels[i + 1] = uint8_t(i / 3);
                pixels[i + 2] = uint8_t(255 - 50 * t);
                pixels[i + 3] = (i / 4) % 5 == 0 ? 0 : 255; // some transparent pixels, as in real art
            }
            eng::RefPtr<eng::Texture2D> texture = eng::adopt(new eng::Texture2D());
            texture->initWithData(pixels.data(), kSide, kSide, eng::Size(kSide, kSide));
            texture->setAliasTexParameters();
            b->textures.push_back(texture);

            eng::SpriteBatchNode* batch = eng::SpriteBatchNode::createWithTexture(texture, kSpritesPerBatch);
            // Batches are added in texture order with rising z, so that walking the scene's
            // children later yields the raw quads in the order of the textures.
            b->scene->addChild(batch, t);
            for (int i = 0; i < kSpritesPerBatch; ++i) {
                eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
                sprite->setScale(2);
                // Spreads the sprites without a random generator, so every run draws the same
                // picture. x stays within 16 to 303 and y within 16 to 463; sprite 1 of batch 2
                // lands at x = 16 + 59 = 75 and y = 16 + 111 = 127.
                sprite->setPosition(float(16 + (i * 37 + t * 11) % 288), float(16 + (i * 53 + t * 29) % 448));
                batch->addChild(sprite);
                // A step to the side and back, so the logic step has actions to run.
                sprite->runAction(eng::RepeatForever::create(
                    eng::Sequence::create({eng::MoveBy::create(0.5f, eng::Vec2(8, 0)),
                                           eng::MoveBy::create(0.5f, eng::Vec2(-8, 0))})));
            }
        }
        director.runWithScene(b->scene);
        // This step has to come before the transforms are read below, as the raw quads copy where
        // the sprites stand after it.
        director.mainLoop(1.0f / 60, false); // enters the scene

        // Raw quads at the sprites' current places, at whole pixels like the engine's.
        const float h = b->renderer->designSize().height;
        for (eng::Node* batch : b->scene->getChildren()) {
            std::vector<SDL_Vertex> vertices;
            std::vector<int> indices;
            for (eng::Node* child : batch->getChildren()) {
                const eng::Affine m = child->nodeToWorldTransform();
                // Two opposite corners are enough because the sprites are only moved and scaled. A
                // rotated sprite would need all four.
                const eng::Vec2 bl = m.apply({0, 0}), tr = m.apply({float(kSide), float(kSide)});
                const SDL_Color c{255, 255, 255, 255};
                const int base = int(vertices.size());
                // The engine's y grows upwards and SDL's downwards, hence h - y: with a height of
                // 480, a bottom edge at y = 100 goes to 380. The texture's v runs downwards as
                // well, so the bottom corners take v = 1.
                vertices.push_back({{bl.x, h - bl.y}, c, {0, 1}});
                vertices.push_back({{tr.x, h - bl.y}, c, {1, 1}});
                vertices.push_back({{bl.x, h - tr.y}, c, {0, 0}});
                vertices.push_back({{tr.x, h - tr.y}, c, {1, 0}});
                // Two triangles share the edge between corners 1 and 2. For the second sprite base
                // is 4, which gives 4, 5, 6 and 6, 5, 7.
                for (int k : {0, 1, 2, 2, 1, 3}) indices.push_back(base + k);
            }
            b->rawVertices.push_back(std::move(vertices));
            b->rawIndices.push_back(std::move(indices));
        }
        eng::AutoreleasePool::drain();
        return b;
    }();
    return *s;
}

// Each iteration advances the actions by 1/60 s. A sprite's step out and back lasts one second,
// about 60 iterations, and repeats for good, so the load does not fade however many iterations the
// library chooses.
void BM_FrameUpdate(benchmark::State& state) {
    Shared();
    eng::Director& director = eng::Director::instance();
    for (auto _ : state) director.mainLoop(1.0f / 60, false);
    state.SetItemsProcessed(state.iterations() * kBatches * kSpritesPerBatch);
}
BENCHMARK(BM_FrameUpdate);

void BM_FrameDraw(benchmark::State& state) {
    BenchScene& b = Shared();
    eng::Director& director = eng::Director::instance();
    for (auto _ : state) director.drawScene();
    state.counters["draw_calls"] = b.renderer->drawCalls();
    state.counters["batches"] = kBatches;
    state.SetItemsProcessed(state.iterations() * kBatches * kSpritesPerBatch);
}
BENCHMARK(BM_FrameDraw);

void BM_RawRenderGeometry(benchmark::State& state) {
    BenchScene& b = Shared();
    SDL_Renderer* sdl = b.renderer->sdl();
    std::vector<SDL_Texture*> device;
    // The device textures are fetched before the loop, so that only SDL's own calls are timed.
    for (auto& t : b.textures) device.push_back(t->deviceTexture(*b.renderer));
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        for (size_t i = 0; i < device.size(); ++i) {
            SDL_RenderGeometry(sdl, device[i], b.rawVertices[i].data(), int(b.rawVertices[i].size()),
                               b.rawIndices[i].data(), int(b.rawIndices[i].size()));
        }
        // SDL may queue geometry rather than draw it at once. Presenting inside the loop makes the
        // queued work run within the measured time.
        SDL_RenderPresent(sdl);
    }
    state.SetItemsProcessed(state.iterations() * kBatches * kSpritesPerBatch);
}
BENCHMARK(BM_RawRenderGeometry);

// Keeps each benchmark's median time per iteration, so main can print the engine's cost over raw SDL.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A repetition's own figures, replaced by the median of the repetitions when it comes.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration) continue;
            times[run.run_name.function_name] = run.GetAdjustedRealTime();
            const auto calls = run.counters.find("draw_calls");
            if (run.run_name.function_name == "BM_FrameDraw" && calls != run.counters.end())
                drawCalls = calls->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    double drawCalls = 0;
};

} // namespace

int main(int argc, char** argv) {
    // Figures compare only on the same video driver.
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Five repetitions in random interleaved order, reported as their median, unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1) args.insert(args.end(), {repetitions, interleave, aggregates});
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("drawn: %d sprites in %d batches (one texture each); the renderer counted %.0f draw calls\n",
                kBatches * kSpritesPerBatch, kBatches, reporter.drawCalls);
    const auto draw = reporter.times.find("BM_FrameDraw");
    const auto raw = reporter.times.find("BM_RawRenderGeometry");
    const auto update = reporter.times.find("BM_FrameUpdate");
    if (draw != reporter.times.end() && raw != reporter.times.end() && raw->second > 0) {
        std::printf("engine drawing %.1f us / the same quads through SDL_RenderGeometry %.1f us: %.2fx\n",
                    draw->second / 1000, raw->second / 1000, draw->second / raw->second);
        benchfig::Record("render", "1000 sprites drawn", draw->second / 1000, "us", raw->second / 1000);
    }
    if (update != reporter.times.end())
        benchfig::Record("render", "1000 sprites logic step", update->second / 1000, "us");
    benchfig::Record("render", "draw calls counted", reporter.drawCalls, "calls", double(kBatches));
    eng::Director::instance().reset();
    eng::Director::instance().setRenderer(nullptr);
    benchmark::Shutdown();
    return 0;
}

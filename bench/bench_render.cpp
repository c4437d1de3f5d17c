// Frame cost of the play field drawn by the software renderer, as headless runs and slow
// devices draw it: lane, 20 tiles, 3 hit bursts, a gun of boxes and 10 labels at 540 x 960.
#include <benchmark/benchmark.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../tests/platform/render/play_field_scene.h"
#include "platform/backend/display.h"
#include "platform/backend/sdl/sdl_draw_backend.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/texture.h"
#include "platform/render/world_pass.h"

using namespace Engine;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Labels of a play HUD, pre-rendered once with SDL_ttf the way a text cache keeps them.
std::vector<std::shared_ptr<Texture>> MakeLabels() {
    std::vector<std::shared_ptr<Texture>> out;
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return out;
    TTF_Font* font = TTF_OpenFont(kFont, 30);
    if (!font) return out;
    const char* texts[10] = {"SCORE", "128,450",    "COMBO x24", "PERFECT", "BEST 210,300",
                             "x3",    "NEON DRIVE", "LIVES",     "00:42",   "+100"};
    auto* backend = dynamic_cast<SdlDrawBackend*>(DrawBackend::Current());
    for (const char* t : texts) {
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, t, SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        if (backend) out.push_back(backend->CreateTextureFromSurface(s));
        SDL_FreeSurface(s);
    }
    TTF_CloseFont(font);
    return out;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// One whole frame (World::Step: updates, particles, animators, the world pass and the label
// pass) per iteration; the median frame time is reported as median_ms.
void RunPlayField(benchmark::State& state, bool withLabels, int tiles, int width = 540, int height = 960) {
    Log::SetLevel(LogLevel::Off);
    World::Boot();
    if (!Display::Open({DisplayMode::Headless, width, height})) {
        state.SkipWithError("no display");
        return;
    }
    auto scene = PlayFieldScene::Build(tiles);
    std::vector<std::shared_ptr<Texture>> labels;
    if (withLabels) {
        labels = MakeLabels();
        RenderPipeline::AddPass(RenderPipeline::UiPassOrder, [&labels](DrawBackend& b) {
            for (size_t i = 0; i < labels.size(); ++i) {
                const Texture& t = *labels[i];
                const RectF dst{20.f + (i % 2) * 280.f, 30.f + (i / 2) * 60.f, static_cast<float>(t.width()),
                                static_cast<float>(t.height())};
                b.DrawTexture(t, nullptr, dst, Color::Hex(0xe8fbff));
            }
        });
    }
    World::Step(1.0 / 60);
    std::vector<double> frames;
    frames.reserve(1 << 16);
    int frame = 0;
    for (auto _ : state) {
        // Keep three bursts in the air, as a busy stretch of a song does.
        if (frame++ % 20 == 0)
            for (auto* p : scene.bursts) p->Play();
        scene.container->transform().localPosition.y -= 1.f / 60.f;
        const auto t0 = std::chrono::steady_clock::now();
        World::Step(1.0 / 60);
        Display::Present();
        const auto t1 = std::chrono::steady_clock::now();
        frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    state.counters["median_ms"] = Median(frames);
    state.counters["draw_calls"] = WorldPass::LastDrawCalls();
    labels.clear();
    Display::Close();
    World::Shutdown();
}

void BM_PlayFieldFrame(benchmark::State& state) {
    RunPlayField(state, true, 20);
}
BENCHMARK(BM_PlayFieldFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlayFieldFrameNoLabels(benchmark::State& state) {
    RunPlayField(state, false, 20);
}
BENCHMARK(BM_PlayFieldFrameNoLabels)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same frame at the headless default size, as --screenshot runs draw it.
void BM_PlayFieldFrameReferenceSize(benchmark::State& state) {
    RunPlayField(state, true, 20, 1080, 1920);
}
BENCHMARK(BM_PlayFieldFrameReferenceSize)->Unit(benchmark::kMillisecond);

// The floor of any frame: clearing and presenting 540 x 960 with nothing on it.
void BM_EmptyFrame(benchmark::State& state) {
    Log::SetLevel(LogLevel::Off);
    World::Boot();
    if (!Display::Open({DisplayMode::Headless, 540, 960})) {
        state.SkipWithError("no display");
        return;
    }
    RenderPipeline::AddPass(0, [](DrawBackend&) {});
    for (auto _ : state) {
        World::Step(1.0 / 60);
        Display::Present();
    }
    Display::Close();
    World::Shutdown();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// What one frame of a real round costs the CPU rasteriser at 1080 x 1920, the cost a window
// without a GPU pays every frame while the lane moves: the game plays song 0 in hard mode with the
// bot, headless, up to a song time; that frame's draw calls are kept and then drawn whole onto a
// picture of their own, again and again (as a whole redraw does: black, then every call).
//
//   bench_raster_round [--benchmark_filter=RoundFrame]
// BM_RoundFrameRaster/T: the whole frame at T seconds (median_ms per frame).
// BM_RoundFrameRasterByKind/T: the same frame split by the kind of call (ms per frame each), to
// see what is worth making cheaper; TB_RASTER_CALLS=1 also lists every call with its cost.
// BM_RoundFrameGlows/T: the frame's glows alone.
// TB_RASTER_NARROW=1 draws four pixels at a time where the processor could do eight;
// TB_RASTER_AVX2=1 at most eight where it could do more.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "gameplay/auto_player.h"
#include "platform/backend/display.h"
#include "platform/backend/headless/software_draw_backend.h"
#include "platform/backend/headless/software_texture.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/render/frame_recorder.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/texture.h"
#include "platform/storage/prefs.h"
#include "play_screen/ui_controller.h"
#include "menus/settings.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_scene.h"
#include "scenes/settings_layout.h"
#include "support/menu_boot.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1080, kHeight = 1920;

std::map<uint64_t, std::shared_ptr<Engine::SoftwareTexture>>& Textures() {
    static std::map<uint64_t, std::shared_ptr<Engine::SoftwareTexture>> textures;
    return textures;
}

// The game booted as a launch with --play-song 0 --autoplay --mode hard boots it, played up to
// `at` seconds of game time; the draw calls of the next `count` frames are copied out (through a
// recorder drawing every frame whole onto a picture of its own). The world stays up so the
// calls' textures stay alive; Release ends it.
std::vector<Engine::DrawList> CaptureRoundFrames(double at, int count) {
    constexpr double kDt = 1.0 / 60.0;
    std::vector<Engine::DrawList> frames;
    if (!BootHeadlessMenu(kWidth, kHeight, 30)) return frames;
    Engine::Prefs::SetInt(SaveKeys::currentSong, 0);
    AutoPlaySettings::Current().enabled = true;
    AutoPlaySettings::Current().mode = PlayMode::Hard;
    UIController::Instance()->PlaySong();
    // Drawn only at the end: the frames before only have to bring the round to its moment.
    Engine::RenderPipeline::SetEnabled(false);
    const double from = Engine::Time::time();
    while (Engine::Time::time() - from < at - 0.1) Engine::World::Step(kDt);
    Engine::RenderPipeline::SetEnabled(true);
    while (Engine::Time::time() - from < at) Engine::World::Step(kDt);
    Engine::SoftwareDrawBackend scratch(kWidth, kHeight);
    Engine::FrameRecorder tape(scratch);
    Engine::RenderPipeline::SetCheckBackend(&tape);
    for (int i = 0; i < count; ++i) {
        tape.Begin();
        Engine::World::Step(kDt);
        tape.Finish();
        frames.push_back(tape.Last());
        // A label's picture may be gone a frame later: the copy draws its own.
        for (auto& c : frames.back().commands) {
            const auto* t = dynamic_cast<const Engine::SoftwareTexture*>(c.texture);
            if (!t) continue;
            auto& own = Textures()[c.textureSerial];
            if (!own)
                own = std::make_shared<Engine::SoftwareTexture>(
                    t->width(), t->height(),
                    std::vector<uint32_t>(t->Texels(), t->Texels() + static_cast<size_t>(t->width()) * t->height()));
            c.texture = own.get();
        }
    }
    Engine::RenderPipeline::SetCheckBackend(nullptr);
    return frames;
}

void Release() {
    Textures().clear();
    AutoPlaySettings::Current() = AutoPlaySettings{};
    Engine::Display::Close();
    Engine::World::Shutdown();
}

void DrawWhole(const Engine::DrawList& list, Engine::DrawBackend& target) {
    target.SetScissor(nullptr);
    target.SetClip(nullptr);
    target.Clear(Engine::Color::Black());
    list.Replay(target, nullptr);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The frame at state.range(0) seconds, alone in the list; an empty list (the run skipped with
// an error) when the round drew nothing.
std::vector<Engine::DrawList> CaptureOneRoundFrame(benchmark::State& state) {
    std::vector<Engine::DrawList> frames = CaptureRoundFrames(static_cast<double>(state.range(0)), 1);
    if (frames.empty() || frames[0].Size() == 0) {
        Release();
        state.SkipWithError("no round frame");
        frames.clear();
    }
    return frames;
}

void BM_RoundFrameRaster(benchmark::State& state) {
    const std::vector<Engine::DrawList> frames = CaptureOneRoundFrame(state);
    if (frames.empty()) return;
    const Engine::DrawList& list = frames[0];
    Engine::SoftwareDrawBackend picture(kWidth, kHeight);
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DrawWhole(list, picture);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    state.counters["median_ms"] = Median(times);
    state.counters["calls"] = static_cast<double>(list.Size());
    Release();
}
BENCHMARK(BM_RoundFrameRaster)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A second of the round (60 frames in a row) drawn as a window on the CPU draws them: through
// the recorder, which draws what changed and starts from the kept background where it can.
// Per frame: median_ms, whole (share of frames drawn whole), kept (share that started from
// the kept picture) and tinted (share that put it back tinted: a flash of the background);
// stale_px: pixels of the first 60 frames that differ from the frame drawn whole (must be 0).
void BM_RoundFramesThroughRecorder(benchmark::State& state) {
    const std::vector<Engine::DrawList> frames = CaptureRoundFrames(static_cast<double>(state.range(0)), 60);
    if (frames.size() < 2) {
        Release();
        state.SkipWithError("no round frames");
        return;
    }
    Engine::SoftwareDrawBackend picture(kWidth, kHeight), reference(kWidth, kHeight);
    Engine::FrameRecorder recorder(picture);
    std::vector<double> times;
    double whole = 0, kept = 0, tinted = 0, stale = 0;
    size_t k = 0;
    for (auto _ : state) {
        const Engine::DrawList& list = frames[k++ % frames.size()];
        const auto t0 = Clock::now();
        recorder.Begin();
        list.Replay(recorder, nullptr, 1);  // the copy's own first call is the black of a whole redraw
        recorder.Finish();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        whole += recorder.LastWhole();
        kept += recorder.KeptCalls() > 0;
        tinted += recorder.KeptTinted();
        if (k <= frames.size()) {
            state.PauseTiming();
            DrawWhole(list, reference);
            for (size_t p = 0; p < picture.Pixels().size(); ++p) stale += picture.Pixels()[p] != reference.Pixels()[p];
            state.ResumeTiming();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["median_ms"] = Median(times);
    state.counters["whole"] = whole / n;
    state.counters["kept"] = kept / n;
    state.counters["tinted"] = tinted / n;
    state.counters["stale_px"] = stale;
    Release();
}
BENCHMARK(BM_RoundFramesThroughRecorder)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// The same 120 frames every run, for counting instructions (callgrind), which timing cannot give.
BENCHMARK(BM_RoundFramesThroughRecorder)
    ->Name("BM_RoundFramesThroughRecorderCounted")
    ->Arg(25)
    ->Iterations(120)
    ->Unit(benchmark::kMillisecond);

// One call of the list drawn alone, under its clip.
void DrawOne(const Engine::DrawList& list, const Engine::DrawList::Command& c, Engine::DrawBackend& target) {
    using Op = Engine::DrawList::Op;
    target.SetClip(c.clipped ? &c.clip : nullptr);
    switch (c.op) {
        case Op::Clear: target.Clear(c.color); break;
        case Op::Rect: target.FillRect(c.dst, c.color, c.blend); break;
        case Op::Texture:
            target.DrawTexture(*c.texture, c.hasSource ? &c.src : nullptr, c.dst, c.color, c.angle, c.blend);
            break;
        case Op::Geometry: target.DrawGeometry(c.texture, list.Vertices(c), list.Indices(c), c.blend); break;
        case Op::Glow: target.DrawGlow({c.dst.x, c.dst.y}, {c.dst.w, c.dst.h}, c.color, c.blend); break;
        case Op::Band: {
            const Engine::Vertex2D* e = list.Vertices(c).data();
            target.DrawBand({e[0].x, e[0].y}, {e[1].x, e[1].y}, e[0].u, e[1].u, e[0].color, e[1].color, c.blend);
            break;
        }
    }
}

const char* KindOf(const Engine::DrawList::Command& c) {
    using Op = Engine::DrawList::Op;
    const bool add = c.blend == Engine::BlendMode::Additive;
    switch (c.op) {
        case Op::Clear: return "clear";
        case Op::Rect: return add ? "rect add" : "rect alpha";
        case Op::Texture: return add ? "image add" : "image alpha";
        case Op::Glow: return add ? "glow add" : "glow alpha";
        case Op::Band: return add ? "band add" : "band alpha";
        case Op::Geometry:
            if (c.texture) return add ? "textured mesh add" : "textured mesh alpha";
            return add ? "mesh add" : "mesh alpha";
    }
    return "?";
}

// Every call of the frame with what it costs alone, the dearest first.
void PrintCalls(const Engine::DrawList& list, Engine::DrawBackend& picture) {
    struct Row {
        double ms;
        size_t index;
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < list.Size(); ++i) {
        constexpr int kRepeats = 10;
        const auto t0 = Clock::now();
        for (int k = 0; k < kRepeats; ++k) DrawOne(list, list.At(i), picture);
        rows.push_back({std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / kRepeats, i});
    }
    picture.SetClip(nullptr);
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ms > b.ms; });
    for (const Row& r : rows) {
        const auto& c = list.At(r.index);
        std::fprintf(stderr, "%7.3f ms  call %3zu  %-20s texture %4dx%-4d  vertices %5u  bounds %d,%d-%d,%d\n", r.ms,
                     r.index, KindOf(c), c.texture ? c.texture->width() : 0,
                     c.texture ? c.texture->height() : 0, c.vertexCount, c.bounds.x0, c.bounds.y0, c.bounds.x1,
                     c.bounds.y1);
    }
}

void BM_RoundFrameRasterByKind(benchmark::State& state) {
    const std::vector<Engine::DrawList> frames = CaptureOneRoundFrame(state);
    if (frames.empty()) return;
    const Engine::DrawList& list = frames[0];
    Engine::SoftwareDrawBackend picture(kWidth, kHeight);
    std::map<std::string, double> seconds;
    std::map<std::string, int> calls;
    for (size_t i = 0; i < list.Size(); ++i) ++calls[KindOf(list.At(i))];
    for (auto _ : state) {
        picture.SetClip(nullptr);
        picture.Clear(Engine::Color::Black());
        for (size_t i = 0; i < list.Size(); ++i) {
            const auto& c = list.At(i);
            const auto t0 = Clock::now();
            DrawOne(list, c, picture);
            seconds[KindOf(c)] += std::chrono::duration<double>(Clock::now() - t0).count();
        }
        picture.SetClip(nullptr);
    }
    const double n = static_cast<double>(state.iterations());
    if (std::getenv("TB_RASTER_CALLS")) PrintCalls(list, picture);
    for (const auto& [kind, s] : seconds) {
        state.counters[std::string(kind).append(" ms")] = s * 1e3 / n;
        state.counters[std::string(kind).append(" calls")] = calls[kind];
    }
    Release();
}
BENCHMARK(BM_RoundFrameRasterByKind)->Arg(25)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Upright textured rows alone, the kinds a round draws most of (no game needed):
// 0: a backdrop strip, a 64x64 glow picture stretched to 1300x160, additive, over the edges;
// 1: light sprites, a 204x204 glow picture at 1.5 times its size, additive;
// 2: tile skins, an opaque 256x256 picture at about its size, tinted in half of them;
// 3: see-through pictures (a 256x128 skin with clear corners) at 0.8 of its size;
// 4: tiles far up the lane, the 256x256 skin at a third of its size;
// 5: short rows, 40x24 pieces of a 256x128 skin at about their size (icons, a nine-slice's
// corners), which show what a row costs besides its pixels.
// us per batch of calls (Time); TB_RASTER_NARROW=1 compares the four-pixel code.
std::vector<uint8_t> GlowPicture(int size) {
    std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1, dy = (y + 0.5f) / size * 2 - 1;
            const float level = std::max(0.f, 1.f - std::sqrt(dx * dx + dy * dy));
            uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(255 * level);
            p[1] = static_cast<uint8_t>(200 * level);
            p[2] = static_cast<uint8_t>(120 * level);
            p[3] = static_cast<uint8_t>(255 * level);
        }
    return rgba;
}

std::vector<uint8_t> SkinPicture(int w, int h, bool clearCorners) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            const bool corner = clearCorners && (std::min(x, w - 1 - x) + std::min(y, h - 1 - y)) < 24;
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = corner ? 0 : 255;
        }
    return rgba;
}

void BM_UprightTexturedRows(benchmark::State& state) {
    Engine::SoftwareDrawBackend picture(kWidth, kHeight);
    picture.Clear(Engine::Color{0.1f, 0.1f, 0.2f, 1});
    using Engine::BlendMode;
    const int kind = static_cast<int>(state.range(0));
    std::shared_ptr<Engine::Texture> texture;
    if (kind == 0) texture = picture.CreateTexture(64, 64, GlowPicture(64).data());
    if (kind == 1) texture = picture.CreateTexture(204, 204, GlowPicture(204).data());
    if (kind == 2) texture = picture.CreateTexture(256, 256, SkinPicture(256, 256, false).data());
    if (kind == 3) texture = picture.CreateTexture(256, 128, SkinPicture(256, 128, true).data());
    if (kind == 5) texture = picture.CreateTexture(256, 128, SkinPicture(256, 128, true).data());
    if (kind == 4) texture = picture.CreateTexture(256, 256, SkinPicture(256, 256, false).data());
    long pixels = 0;
    for (auto _ : state) {
        for (int k = 0; k < 6; ++k) {
            const float y = 100.f + 290.f * static_cast<float>(k) + 0.37f * static_cast<float>(k);
            const Engine::Color tint = k % 2 ? Engine::Color{0.8f, 0.9f, 1, 1} : Engine::Color::White();
            Engine::RectF dst;
            BlendMode blend = BlendMode::Alpha;
            switch (kind) {
                case 0: dst = {-110.3f, y, 1300, 160}; blend = BlendMode::Additive; break;
                case 1: dst = {40.6f + 130.f * k, y, 306, 306}; blend = BlendMode::Additive; break;
                case 2: dst = {30.2f + 120.f * k, y, 252.5f, 251.3f}; break;
                case 3: dst = {55.5f + 110.f * k, y, 204.8f, 102.4f}; break;
                default: dst = {70.3f + 150.f * k, y, 85.7f, 84.9f}; break;
            }
            if (kind == 5) {
                for (int j = 0; j < 24; ++j) {
                    const Engine::RectF src{static_cast<float>(j % 6) * 40.f, static_cast<float>(j / 6) * 24.f, 40, 24};
                    const Engine::RectF piece{20.3f + 43.f * static_cast<float>(j), y, 40.7f, 24.3f};
                    picture.DrawTexture(*texture, &src, piece, tint, 0.f, blend);
                    pixels += 40 * 24;
                }
                continue;
            }
            picture.DrawTexture(*texture, nullptr, dst, tint, 0.f, blend);
            pixels += static_cast<long>(std::min(dst.w, 1080.f) * dst.h);
        }
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    state.counters["ns_per_px"] =
        benchmark::Counter(static_cast<double>(pixels), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UprightTexturedRows)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Only the frame's own glows (the rasteriser's radial lights), drawn onto a picture of the
// frame again and again: ms per frame for all of them, and the pixels they cover.
void BM_RoundFrameGlows(benchmark::State& state) {
    const std::vector<Engine::DrawList> frames = CaptureOneRoundFrame(state);
    if (frames.empty()) return;
    const Engine::DrawList& list = frames[0];
    Engine::SoftwareDrawBackend picture(kWidth, kHeight);
    DrawWhole(list, picture);
    std::vector<size_t> glows;
    double area = 0;
    for (size_t i = 0; i < list.Size(); ++i) {
        if (list.At(i).op != Engine::DrawList::Op::Glow) continue;
        glows.push_back(i);
        area += static_cast<double>(list.At(i).bounds.Area());
    }
    for (auto _ : state) {
        for (const size_t i : glows) DrawOne(list, list.At(i), picture);
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    picture.SetClip(nullptr);
    state.counters["glows"] = static_cast<double>(glows.size());
    state.counters["bounds_px"] = area;
    Release();
}
BENCHMARK(BM_RoundFrameGlows)->Arg(25)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // TB_RASTER_NARROW=1: four pixels at a time even where eight would go.
    if (std::getenv("TB_RASTER_NARROW")) Engine::SoftwareRaster::UseWideVectors(false);
    // TB_RASTER_AVX2=1: at most eight pixels at a time, as on a processor without AVX-512.
    if (std::getenv("TB_RASTER_AVX2")) Engine::SoftwareRaster::UseWidestVectors(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

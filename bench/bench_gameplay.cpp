// Speed of a whole round: the longest built-in song in hard mode played by the bot, simulated
// headless without drawing (with and without the headless audio device mixing the music), the
// heap allocations of steady-state frames in the middle of a round, and the frame times of a
// round drawn in a window (skipped when no display can be opened; run it under Xvfb).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "ads/corvo_main_thread.h"
#include "alloc_sites.h"
#include "support/counting_new.h"
#include "support/menu_boot.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "gameplay/auto_player.h"
#include "gameplay/game_controller.h"
#include "app/round_runner.h"
#include "platform/audio/audio_engine.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"
#include "play_screen/ui_controller.h"
#include "menus/settings.h"
#include "platform/input/touch_script.h"
#include "platform/ui/rect_transform.h"
#include "menus/menu_screen.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_scene.h"
#include "scenes/settings_layout.h"

namespace {

using Clock = std::chrono::steady_clock;

// The world as the boot flow leaves it, with the play scene registered.
void Boot(bool audio, bool outcomeUi = true) {
    Engine::World::Boot();
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    Engine::Screen::SetSimulatedSize(1080, 1920);
    if (audio) Engine::AudioEngine::Init(Engine::DeviceKind::Null);
    Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
    Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
    Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
    Engine::SceneObject::Create("CorvoMainThread").AddComponent<CorvoMainThread>();
    if (outcomeUi) BuildRoundOutcomeUi();
    RegisterPlayScene();
    Engine::World::Step(1.0 / 60.0);
}

int LongestSong() {
    Boot(false);
    const SongData& songs = SongData::Instance();
    int best = 0;
    for (int i = 0; i < songs.Count(); ++i)
        if (songs.Find(i)->noteLength > songs.Find(best)->noteLength) best = i;
    Engine::World::Shutdown();
    return best;
}

void HardRound(benchmark::State& state, bool audio) {
    const int song = LongestSong();
    double played = 0, heard = 0, wall = 0;
    long frames = 0;
    bool won = true;
    for (auto _ : state) {
        state.PauseTiming();
        Boot(audio);
        state.ResumeTiming();
        RoundRequest r;
        r.songId = song;
        r.mode = PlayMode::Hard;
        r.printJson = false;
        const auto t0 = Clock::now();
        const RoundResult result = PlayRound(r);
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        played += Engine::Time::time();
        heard += result.songSeconds;
        frames += result.frames;
        won = won && result.outcome == "win" && result.miss == 0;
        state.PauseTiming();
        Engine::World::Shutdown();
        state.ResumeTiming();
    }
    // Game seconds of the whole round (loading, taps, song, coin run) per second of wall time.
    state.counters["game_s"] = played / static_cast<double>(state.iterations());
    state.counters["heard_s"] = heard / static_cast<double>(state.iterations());
    state.counters["x_realtime"] = played / wall;
    state.counters["us/frame"] = wall * 1e6 / static_cast<double>(frames);
    state.counters["won"] = won ? 1 : 0;
}

// Pure simulation: no display, no audio device; sources keep their state but mix nothing.
void BM_HardRoundLongestSong(benchmark::State& state) { HardRound(state, false); }
// The same with the headless device decoding, resampling and mixing the song in step.
void BM_HardRoundLongestSongWithMusic(benchmark::State& state) { HardRound(state, true); }

// Heap allocations of the frames between 40 s and 90 s of a hard round (the chart ends at 97 s).
// Run with TB_ALLOC_SITES=1 to have the call stacks of those allocations printed.
void BM_SteadyStateAllocations(benchmark::State& state) {
    const int song = LongestSong();
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Boot(state.range(0) != 0);
        Engine::Prefs::SetInt(SaveKeys::currentSong, song);
        AutoPlaySettings::Current().enabled = true;
        AutoPlaySettings::Current().mode = PlayMode::Hard;
        UIController::Instance()->PlaySong();
        while (Engine::Time::time() < 40.0) Engine::World::Step(1.0 / 60.0);
        state.ResumeTiming();
        AllocSites::Open();
        const long before = AllocCount::Total();
        while (Engine::Time::time() < 90.0) {
            Engine::World::Step(1.0 / 60.0);
            ++frames;
        }
        allocations += AllocCount::Total() - before;
        state.PauseTiming();
        AllocSites::Report(state.range(0) ? "full scene with music" : "full scene");
        Engine::World::Shutdown();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// The same window of frames with the lane alone: the play field without the HUD and the
// persistent panels, every tile in the middle so nothing needs aiming. What allocates here is
// the gameplay and the engine under it, nothing of the UI.
void BM_SteadyStateAllocationsPlayField(benchmark::State& state) {
    const int song = LongestSong();
    long allocations = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Boot(state.range(0) != 0, false);
        Engine::Prefs::SetInt(SaveKeys::currentSong, song);
        GameManager::Instance()->isTest = true;
        Engine::SceneManager::Register(2, {"Play", [] { BuildPlayField(); }, {}});
        Engine::SceneManager::LoadScene(2);
        Engine::World::Step(1.0 / 60.0);
        GameController& gc = *GameController::Instance();
        gc.HardMode();
        gc.Starting();
        gc.Play();
        while (Engine::Time::time() < 40.0) Engine::World::Step(1.0 / 60.0);
        state.ResumeTiming();
        AllocSites::Open();
        const long before = AllocCount::Total();
        while (Engine::Time::time() < 90.0) {
            Engine::World::Step(1.0 / 60.0);
            ++frames;
        }
        allocations += AllocCount::Total() - before;
        state.PauseTiming();
        AllocSites::Report(state.range(0) ? "play field with music" : "play field");
        Engine::World::Shutdown();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// A hard round drawn in a 540 x 960 window at its own pace (no vsync): the time each frame's
// work and presentation take, middle and tail.
void BM_WindowedRoundFrameTimes(benchmark::State& state) {
    const int song = LongestSong();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        Engine::DisplayOptions options;
        options.mode = Engine::DisplayMode::Windowed;
        options.width = 540;
        options.height = 960;
        options.vsync = false;
        Boot(false);
        if (!Engine::Display::Open(options)) {
            Engine::World::Shutdown();
            state.SkipWithError("no display for a window (run under xvfb-run)");
            return;
        }
        Engine::Prefs::SetInt(SaveKeys::currentSong, song);
        AutoPlaySettings::Current().enabled = true;
        AutoPlaySettings::Current().mode = PlayMode::Hard;
        UIController::Instance()->PlaySong();
        state.ResumeTiming();
        const double until = static_cast<double>(state.range(0));
        while (Engine::Time::time() < until) {
            const auto t0 = Clock::now();
            Engine::World::Step(1.0 / 60.0);
            Engine::Display::Present();
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
        state.PauseTiming();
        Engine::World::Shutdown();
        Engine::Display::Close();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times[static_cast<size_t>(q * static_cast<double>(times.size() - 1))]; };
    state.counters["frames"] = static_cast<double>(times.size());
    state.counters["p50_ms"] = at(0.5);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = times.back();
}

}  // namespace

// Heap allocations of drawn frames, as a window draws them on the CPU (540 x 960), once warm:
// 0 the menu idling on its song list, 1 the shop with its gun turning, 2 a round played by the
// bot. TB_ALLOC_SITES=1 prints the stacks of what allocates.
void BM_DrawnFrameAllocations(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const char* names[] = {"menu idle, drawn", "menu shop, drawn", "round, drawn"};
    long allocations = 0, frames = 0;
    constexpr double kDt = 1.0 / 60.0;
    for (auto _ : state) {
        state.PauseTiming();
        BootHeadlessMenu(540, 960, 120);
        if (which == 1) {
            Engine::SceneObject* tab = MenuScreen::Instance()->gameObject().Find("MenuPanel/MenuTabs/ShopTab");
            if (tab) Engine::TouchScript::Tap(Engine::RectTransform::Of(*tab).GetScreenRect().center());
        } else if (which == 2) {
            Engine::Prefs::SetInt(SaveKeys::currentSong, 0);
            AutoPlaySettings::Current().enabled = true;
            AutoPlaySettings::Current().mode = PlayMode::Normal;
            UIController::Instance()->PlaySong();
        }
        // Warm: every label, list and buffer has met its size once.
        const double warm = Engine::Time::time() + (which == 2 ? 20.0 : 4.0);
        while (Engine::Time::time() < warm) Engine::World::Step(kDt);
        state.ResumeTiming();
        AllocSites::Open();
        const long before = AllocCount::Total();
        for (int i = 0; i < 300; ++i) {
            Engine::World::Step(kDt);
            ++frames;
        }
        allocations += AllocCount::Total() - before;
        state.PauseTiming();
        AllocSites::Report(names[which]);
        AutoPlaySettings::Current() = AutoPlaySettings{};
        Engine::Display::Close();
        Engine::World::Shutdown();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

BENCHMARK(BM_HardRoundLongestSong)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HardRoundLongestSongWithMusic)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SteadyStateAllocations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SteadyStateAllocationsPlayField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DrawnFrameAllocations)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WindowedRoundFrameTimes)->Arg(60)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

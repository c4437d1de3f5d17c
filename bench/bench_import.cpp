// The player's own music: how long the analysis of a song takes per minute of audio (on the one
// thread it runs on), what the frames of a round cost on the main thread while analyses run in
// the background, and what the menu's frames cost with the My music tab open while songs land.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

#include "support/menu_boot.h"
#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/song_data.h"
#include "import/auto_chart.h"
#include "import/music_library.h"
#include "platform/audio/music_analysis.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"
#include "play_screen/ui_controller.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_scene.h"
#include "app/round_runner.h"
#include "menus/menu_screen.h"
#include "platform/backend/display.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/resources.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The main thread's own CPU time: a frame that took long on the clock but not on the thread was
// waiting for a core, not working.
double ThreadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

std::vector<fs::path> Songs() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(TB_GENERATED_DIR) / "songs"))
        if (e.path().extension() == ".ogg") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

void BM_AnalysePerMinuteOfAudio(benchmark::State& state) {
    const std::vector<fs::path> songs = Songs();
    double audio = 0, spent = 0;
    size_t k = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const Engine::MusicAnalysis a = Engine::AnalyseMusic(songs[k++ % songs.size()]);
        const AutoChart c = MakeAutoChart(a, ChartLevel::Hard);
        spent += std::chrono::duration<double>(Clock::now() - t0).count();
        audio += a.seconds;
        benchmark::DoNotOptimize(c.tiles.size());
    }
    state.counters["s_per_audio_minute"] = spent / (audio / 60.0);
    state.counters["s_for_4_minutes"] = 4.0 * spent / (audio / 60.0);
}
BENCHMARK(BM_AnalysePerMinuteOfAudio)->Unit(benchmark::kMillisecond)->Iterations(12);

constexpr int kRounds = 250;

// Frames of a headless round played by the bot, each timed on the main thread, with or without
// the library analysing every built-in song on its worker thread meanwhile.
void BM_RoundFramesWhileAnalysing(benchmark::State& state) {
    const bool analysing = state.range(0) != 0;
    const fs::path data = fs::temp_directory_path() / "tamboro-bench-import";
    for (auto _ : state) {
        fs::remove_all(data);
        fs::create_directories(data);
        Engine::World::Boot();
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        Engine::Prefs::Open(data / "prefs.db");
        Engine::Screen::SetSimulatedSize(1080, 1920);
        Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
        Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
        Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
        Engine::SceneObject::Create("CorvoMainThread").AddComponent<CorvoMainThread>();
        BuildRoundOutcomeUi();
        RegisterPlayScene();
        Engine::World::Step(1.0 / 60.0);
        MusicLibrary library(data, SongData::Instance());
        if (analysing) library.Import({fs::path(TB_GENERATED_DIR) / "songs"});
        // What the analyses cost the main thread itself: the library's pump, apart from the frame.
        double worst = 0, total = 0, worstPump = 0, worstPumpCpu = 0, worstCpu = 0;
        long frames = 0;
        // The same run of rounds with and without analyses, which end well within it.
        int rounds = 0;
        std::string outcome;
        do {
            RoundRequest request;
            request.songId = rounds % SongData::Instance().Count();
            request.mode = PlayMode::Hard;
            request.printJson = false;
            request.stepFrame = [&] {
                const auto t0 = Clock::now();
                const double c0 = ThreadCpuMs();
                library.Pump();
                worstPump = std::max(worstPump, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                worstPumpCpu = std::max(worstPumpCpu, ThreadCpuMs() - c0);
                Engine::World::Step(1.0 / 60.0);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                worstCpu = std::max(worstCpu, ThreadCpuMs() - c0);
                worst = std::max(worst, ms);
                total += ms;
                ++frames;
            };
            outcome = PlayRound(request).outcome;
            ++rounds;
            library.Pump();
        } while (rounds < kRounds);
        state.SetLabel(outcome);
        state.counters["rounds"] = rounds;
        state.counters["worst_frame_ms"] = worst;
        state.counters["mean_frame_ms"] = total / std::max(1L, frames);
        state.counters["worst_pump_ms"] = worstPump;
        state.counters["worst_pump_cpu_ms"] = worstPumpCpu;
        state.counters["worst_frame_cpu_ms"] = worstCpu;
        state.counters["analyses_run"] = library.AnalysesRun();
        Engine::World::Shutdown();
    }
    fs::remove_all(data);
}
BENCHMARK(BM_RoundFramesWhileAnalysing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// The menu drawn headless at 540x960 with the My music tab open, every frame timed on the main
// thread (the library's pump and the whole frame, list and drawing included), in three stretches
// of one run: the songs known from an earlier run landing at once (cache hits, as when a player
// drops an album they had before), the tab idle, and new songs being analysed on the worker.
// The cache of the first songs is kept between runs; the others are analysed every run.
void BM_MyMusicTabWhileSongsLand(benchmark::State& state) {
    const std::vector<fs::path> songs = Songs();
    const size_t fresh = 4;
    const std::vector<fs::path> known(songs.begin(), songs.end() - fresh);
    const std::vector<fs::path> analysed(songs.end() - fresh, songs.end());
    const fs::path data = fs::temp_directory_path() / "tamboro-bench-mymusic";
    for (auto _ : state) {
        fs::remove(data / "mymusic.json");
        fs::remove(data / "prefs.db");
        for (const fs::path& p : analysed) fs::remove(data / "library" / "mymusic" / (Engine::HashFileContent(p) + ".json"));
        fs::create_directories(data);
        Engine::World::Boot();
        Engine::Log::SetLevel(Engine::LogLevel::Error);
        Engine::Resources::SetRoots({TB_GENERATED_DIR, TB_ASSET_DIR, data / "library"});
        Engine::Prefs::Open(data / "prefs.db");
        Engine::Display::Open({Engine::DisplayMode::Headless, 540, 960});
        // The first known songs' caches are made once, untimed.
        {
            MusicLibrary warm(data, SongData::Instance());
            warm.Import(known);
            warm.WaitIdle(600);
        }
        fs::remove(data / "mymusic.json");
        RegisterHeadlessBoot("Intro", BuildIntroScene);
        RegisterMenuScene();
        Engine::SceneManager::LoadScene(0);
        MusicLibrary library(data, SongData::Instance());
        MusicLibrary::SetInstance(&library);
        for (int i = 0; i < 300; ++i) Engine::World::Step(1.0 / 60.0);
        MenuScreen::Instance()->MyMusicSongs();
        for (int i = 0; i < 30; ++i) Engine::World::Step(1.0 / 60.0);

        struct Stretch {
            double worst = 0, worstPump = 0, worstPumpCpu = 0, worstCpu = 0, total = 0;
            long frames = 0;
        };
        const auto frame = [&](Stretch& s) {
            const auto t0 = Clock::now();
            const double c0 = ThreadCpuMs();
            library.Pump();
            s.worstPump = std::max(s.worstPump, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            s.worstPumpCpu = std::max(s.worstPumpCpu, ThreadCpuMs() - c0);
            Engine::World::Step(1.0 / 60.0);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            s.worstCpu = std::max(s.worstCpu, ThreadCpuMs() - c0);
            s.worst = std::max(s.worst, ms);
            s.total += ms;
            ++s.frames;
        };
        const auto busy = [&] { return !library.Idle(); };
        Stretch hits, idle, analysing;
        library.Import(known);
        do frame(hits);
        while (busy());
        for (int i = 0; i < 300; ++i) frame(idle);
        library.Import(analysed);
        do frame(analysing);
        while (busy());

        state.counters["songs_listed"] = static_cast<double>(library.Tracks().size());
        state.counters["analyses_run"] = library.AnalysesRun();
        const auto report = [&](const char* name, const Stretch& s) {
            state.counters[std::string(name) + "_worst_frame_ms"] = s.worst;
            state.counters[std::string(name) + "_mean_frame_ms"] = s.total / std::max(1L, s.frames);
            state.counters[std::string(name) + "_worst_pump_ms"] = s.worstPump;
            state.counters[std::string(name) + "_worst_frame_cpu_ms"] = s.worstCpu;
            state.counters[std::string(name) + "_worst_pump_cpu_ms"] = s.worstPumpCpu;
        };
        report("cache_hits", hits);
        report("idle", idle);
        report("analysing", analysing);
        MusicLibrary::SetInstance(nullptr);
        Engine::Display::Close();
        Engine::World::Shutdown();
    }
}
BENCHMARK(BM_MyMusicTabWhileSongsLand)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

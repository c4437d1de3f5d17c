// The player's own music: how long the analysis of a song takes per minute of audio (on the one
// thread it runs on), and what the frames of a round cost on the main thread while analyses run
// in the background.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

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
        double worst = 0, total = 0, worstPump = 0;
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
                library.Pump();
                worstPump = std::max(worstPump, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                Engine::World::Step(1.0 / 60.0);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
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
        state.counters["analyses_run"] = library.AnalysesRun();
        Engine::World::Shutdown();
    }
    fs::remove_all(data);
}
BENCHMARK(BM_RoundFramesWhileAnalysing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

#include "app/game_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/game_boot.h"
#include "app/script_player.h"
#include "data/wallet.h"
#include "gameplay/auto_player.h"
#include "menus/menu_bot.h"
#include "data/catalog_error.h"
#include "data/catalogs.h"
#include "data/save_data.h"
#include "app/replay_runner.h"
#include "app/round_runner.h"
#include "gameplay/replay_tape.h"
#include "platform/input/input.h"
#include "import/my_music.h"
#include "gameplay/game_controller.h"
#include "play_screen/save_banner.h"
#include "platform/backend/screenshot.h"
#include "platform/render/render_pipeline.h"
#include "platform/ui/font.h"
#include "scenes/gallery_scene.h"
#include "scenes/intro_scene.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/play_audio.h"
#include "platform/backend/display.h"
#include "platform/backend/idle_pacer.h"
#include "platform/backend/backend.h"
#include "platform/backend/platform_events.h"
#include "platform/backend/real_clock.h"
#include "platform/core/app_events.h"
#include "platform/core/frame_clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/stop_signal.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/sdk/ad_sim.h"
#include "platform/sdk/vibration.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/instance_lock.h"
#include "platform/storage/prefs.h"

namespace {
using namespace Engine;

// Wall-clock frames for the window; vsync in Present paces them.
class WindowClock final : public FrameClock {
public:
    // Whole microseconds: a replay stores each frame's time in them and steps with it exactly.
    double NextDelta() override { return std::round(clock.Tick() * 1e6) / 1e6; }

private:
    RealClock clock;
};

bool LimitReached(const LaunchOptions& o) {
    if (o.frames >= 0 && Time::frameCount() >= o.frames) return true;
    if (o.seconds >= 0 && Time::time() >= o.seconds - 1e-9) return true;
    return false;
}

// A headless run with no limit would never end; an hour of game time is the most it runs.
constexpr double kHeadlessSafetySeconds = 3600.0;

// TAMBORO_FRAME_STATS=1: the wall-clock moment each step of the start ends, on stderr, for the
// start benchmark (bench/desktop/start.sh), beside the first frame's own line.
void StartMark(const char* step) {
    static const bool on = [] {
        const char* v = std::getenv("TAMBORO_FRAME_STATS");
        return v && *v && *v != '0';
    }();
    if (!on) return;
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    // And the process's own CPU time so far: on a busy machine the wall clock says more about
    // the other programs.
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::fprintf(stderr, "frame-stats: start %s-ns=%lld cpu-ms=%.1f\n", step, static_cast<long long>(ns.count()),
                 static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6);
}

// Without --at the picture is of the last frame of a limited run (or the first of an endless one).
double ScreenshotMoment(const LaunchOptions& o) {
    if (o.screenshotAt >= 0) return o.screenshotAt;
    if (o.seconds >= 0) return std::max(0.0, o.seconds - 1.0 / o.fps);
    if (o.frames >= 0) return std::max(0.0, (o.frames - 1) / o.fps);
    return 1e18;
}

void ConfigureAdverts(const LaunchOptions& o) {
    AdSimSettings ads = AdSimSettings::Desktop();
    if (o.adFill >= 0) ads.fill = o.adFill;
    if (o.adSeconds >= 0) ads.videoSeconds = o.adSeconds;
    ads.offline = o.offline;
    AdSim::Configure(ads);
    AdSim::SetSeed(Random::Seed());
}

// Exit code of a run whose script failed or could not be read.
constexpr int kScriptFailed = 4;

int Balance() { return Wallet::Balance(); }

// The last line of --result-json: where the run ended and, when a round ended, that round.
std::string RunJson(const RoundResult* round) {
    std::string line = "{\"scene\":\"" + SceneManager::GetActiveScene().name + "\",\"panels\":" + PanelsJson() +
                       ",\"balance\":" + std::to_string(Balance()) + ",\"seed\":" + std::to_string(Random::Seed());
    if (round) line += "," + RoundResultFields(*round);
    return line + "}";
}

void Shutdown() {
    AppEvents::NotifyQuit();
    World::Shutdown();
    Display::Close();
    Prefs::Close();
    InstanceLock::Release();
}

constexpr int kExitUnsaved = 4;
constexpr int kExitAlreadyRunning = 5;
constexpr int kExitReplayUnreadable = 6;
constexpr int kExitReplayOtherChart = 7;
constexpr const char* kAlreadyRunning = "Tamboro is already running.";

// A round still running when the run is stopped from outside is left as quitting leaves it.
void QuitRunningRound() {
    if (GameController* gc = SceneManager::GetActiveScene().FindComponent<GameController>(false)) gc->QuitRound();
}

}  // namespace

int RunGame(const LaunchOptions& o) {
    StartMark("main");
    Log::SetLevel(Log::ParseLevel(o.logLevel, LogLevel::Info));
    // A script is read and checked whole before the game starts, so a typo costs no run.
    ScriptPlayer script;
    const bool scripted = !o.scriptPath.empty();
    if (scripted) {
        std::string why;
        if (!script.Load(o.scriptPath, why)) {
            std::fprintf(stderr, "tamboro: script %s\n", why.c_str());
            return kScriptFailed;
        }
        script.balance = Balance;
    }
    // A replay is read whole before the game starts: a bad file costs no window.
    std::shared_ptr<Replay> replay;
    if (!o.replayPath.empty()) {
        replay = std::make_shared<Replay>();
        std::string why;
        if (!ReplayFile::Load(o.replayPath, *replay, why)) {
            std::fprintf(stderr, "tamboro: replay %s is not played: %s\n", o.replayPath.c_str(), why.c_str());
            return kExitReplayUnreadable;
        }
    }
    // Each launch draws afresh; the seed is logged so that a run a player reports can be replayed.
    Random::InitState(o.seed ? *o.seed : Random::FreshSeed());
    Backend::Install();
    if (!o.playAudio.empty()) return PlayAudioFile(o.playAudio, o.pitch);

    // Before SDL starts, so that SDL leaves both signals to the frame loop.
    StopSignal::Install();
    if (!o.dataDir.empty()) DataPaths::SetOverride(o.dataDir);
    const std::filesystem::path dataDir = DataPaths::Dir();
    std::string lockError;
    switch (InstanceLock::Acquire(dataDir, &lockError)) {
        case InstanceLock::Result::Acquired: break;
        case InstanceLock::Result::HeldElsewhere:
            // The other copy owns the store: this one reads and writes nothing.
            std::fprintf(stderr, "%s\n", kAlreadyRunning);
            if (!o.headless) Display::ShowMessage("Tamboro", kAlreadyRunning);
            return kExitAlreadyRunning;
        case InstanceLock::Result::Unavailable:
            Log::Warning("cannot lock the data folder " + dataDir.string() + " (" + lockError +
                         "); a second copy of the game would not be stopped");
            break;
    }
    Log::Infof("random seed {} (--seed {} replays this run)", Random::Seed(), Random::Seed());
    ConfigureAdverts(o);
    // The first scene's big picture decodes on a worker while the store, window, fonts and
    // audio open.
    if (!o.headless && o.scene.empty() && (o.playSong < 0 || o.fromMenu)) PrefetchIntroScene();
    Prefs::Open(DataPaths::PrefsFile());
    MyMusic::ImportAtStart({o.importPaths.begin(), o.importPaths.end()});
    World::Boot();
    StartMark("store");

    DisplayOptions display;
    display.mode = o.headless ? DisplayMode::Headless : DisplayMode::Windowed;
    display.width = o.screenWidth;
    display.height = o.screenHeight;
    // A replay plays on the screen it was recorded on: the lane's width follows the screen's shape.
    if (replay && o.screenWidth == 0 && replay->screenWidth > 0) {
        display.width = replay->screenWidth;
        display.height = replay->screenHeight;
    }
    std::string error;
    if (!Display::Open(display, &error)) {
        std::fprintf(stderr, "tamboro: %s; tamboro --headless runs without a window\n", error.c_str());
        Shutdown();
        return 1;
    }
    StartMark("display");
    if (!Fonts::EnsureAvailable()) {
        Shutdown();
        return 1;
    }
    StartMark("fonts");
    AudioEngine::Init(o.headless ? DeviceKind::Null : DeviceKind::System);
    if (!o.recordAudio.empty()) {
        std::string why;
        if (!AudioEngine::StartRecording(o.recordAudio, why)) {
            std::fprintf(stderr, "tamboro: cannot record to %s: %s\n", o.recordAudio.c_str(), why.c_str());
            Shutdown();
            return 1;
        }
    }
    Vibration::Init();
    StartMark("audio");

    // A broken built-in catalog stops the game here, with the file, record and field named.
    try {
        LoadCatalogs();
    } catch (const CatalogError& e) {
        std::fprintf(stderr, "tamboro: %s\n", e.what());
        Shutdown();
        return 3;
    }
    if (replay) {
        int songId = 0;
        std::string why;
        if (ReplayRunner::CheckPlayable(*replay, songId, why) != ReplayRunner::Check::Playable) {
            std::fprintf(stderr, "tamboro: replay %s is not played: %s\n", o.replayPath.c_str(), why.c_str());
            Shutdown();
            return kExitReplayOtherChart;
        }
    }
    StartMark("catalogs");

    std::unique_ptr<FrameClock> clock;
    if (o.headless)
        clock = std::make_unique<HeadlessClock>(o.fps);
    else
        clock = std::make_unique<WindowClock>();
    const double shotAt = ScreenshotMoment(o);
    if (!o.screenshotPath.empty()) Screenshot::Schedule(o.screenshotPath, shotAt);

    BuildSaveBanner();
    bool quit = false;
    bool firstStep = true;
    // A window a person uses sleeps while nothing moves; one a script, a bot or a replay drives
    // keeps its frames, so their timing stays as recorded.
    const bool idleWaits = !o.headless && !scripted && !o.autoplay && !replay;
    IdlePacer pacer;
    auto frame = [&] {
        bool shown = true;
        if (!o.headless) {
            // A window nobody sees draws nothing and wakes only for events, timers and routines
            // (audio plays on its own threads).
            shown = !Display::IsHidden();
            if (!shown) PlatformEvents::WaitFor(pacer.WhileHidden(World::SecondsToNextChange(false)));
            PlatformEvents::Poll();
        }
        // The window's close button, or the game's own quit (the menu's "Quit Tamboro?").
        if (PlatformEvents::QuitRequested()) quit = true;
        if (StopSignal::Received()) quit = true;
        if (scripted) script.BeforeFrame();
        const double dt = clock->NextDelta();
        // Headless, only the frame a screenshot is taken of is drawn: the rest of the frame runs
        // as always, so the game plays the same whether or not anybody looks.
        const auto step = [&](double frameDelta, bool drawn) {
            const bool shotDue = Screenshot::Status() == Screenshot::State::Pending &&
                                 Time::unscaledTime() + frameDelta + 1e-9 >= shotAt;
            if (o.headless) {
                RenderPipeline::SetEnabled(drawn && shotDue);
            } else {
                RenderPipeline::SetEnabled(shown && drawn);
                // A renderer's picture is only whole in a frame drawn whole.
                if (shotDue && drawn) RenderPipeline::Invalidate();
            }
            World::Step(frameDelta);
        };
        // A replay steps with its recorded frames, paced by this clock in a window.
        if (ReplayPlayback::Driving())
            ReplayPlayback::Run(dt, !o.headless, step, [](double s) { PlatformEvents::WaitFor(s); });
        else
            step(dt, true);
        // Back during a replay leaves it: the run's replay ends, a watched one goes home.
        if (ReplayPlayback::Active() && Input::TakeRefusedBackPresses() > 0) {
            if (replay)
                quit = true;
            else
                ReplayRunner::LeaveWatching();
        }
        if (std::exchange(firstStep, false)) StartMark("first-step");
        if (shown) {
            Display::Present();
            const RenderPipeline::FrameDamage shownFrame = RenderPipeline::LastFrame();
            const bool quiet = !shownFrame.drawn && !shownFrame.heldBack &&
                               Screenshot::Status() != Screenshot::State::Pending;
            if (idleWaits) {
                const double wait = pacer.AfterFrame(quiet, World::SecondsToNextChange());
                if (wait > 0.0) PlatformEvents::WaitFor(wait);
            }
        }
    };

    int code = 0;
    // --autoplay without a song to open, or with --from-menu, plays from the menu: a bot picks the
    // song on the song list. A script drives the menu itself.
    const bool menuBot = o.autoplay && !scripted && (o.fromMenu || o.playSong < 0);
    std::optional<RoundResult> direct;
    if (replay) {
        RegisterGameScenes();
        CreatePersistentManagers();
        direct = ReplayRunner::Play(replay, frame, [&] { return quit || LimitReached(o); });
        std::string why;
        if (direct->outcome == "error") {
            code = 1;
        } else if (!quit && !LimitReached(o) && !ReplayRunner::SameAsRecorded(*replay, *direct, why)) {
            std::fprintf(stderr, "tamboro: replay %s did not end as it was recorded: %s\n", o.replayPath.c_str(),
                         why.c_str());
            code = 1;
        }
    } else if (o.playSong >= 0 && !o.fromMenu && !scripted) {
        RegisterGameScenes();
        CreatePersistentManagers();
        RoundRequest round;
        round.songId = o.playSong;
        round.mode = o.mode == "hard" ? PlayMode::Hard : o.mode == "endless" ? PlayMode::Endless : PlayMode::Normal;
        round.loops = o.loops;
        round.autoplay = o.autoplay;
        round.stepFrame = frame;
        // --seconds, --frames, a signal and the window's close button end a round like any run.
        round.shouldStop = [&] { return quit || LimitReached(o); };
        // A person playing in a window may take as long as they like.
        if (!o.autoplay && !o.headless) round.maxFrames = std::numeric_limits<long>::max();
        direct = PlayRound(round);
        code = direct->outcome == "win" || direct->outcome == "lose" || direct->outcome == "stopped" ? 0 : 1;
    } else {
        if (o.scene == "gallery") {
            SceneManager::Register(0, {"Gallery", [] { BuildGalleryScene(); }, {}});
        } else if (!o.scene.empty()) {
            std::fprintf(stderr, "tamboro: unknown scene %s (known: gallery)\n", o.scene.c_str());
            Shutdown();
            return 2;
        } else {
            RegisterGameScenes();
        }
        const PlayMode mode =
            o.mode == "hard" ? PlayMode::Hard : o.mode == "endless" ? PlayMode::Endless : PlayMode::Normal;
        if (o.playSong >= 0 && !o.fromMenu) {
            // A script on a round opened directly: the same start as without one.
            CreatePersistentManagers();
            RoundRequest round;
            round.songId = o.playSong;
            round.mode = mode;
            round.autoplay = o.autoplay;
            RoundResult failed;
            if (!StartRound(round, failed)) {
                std::fprintf(stderr, "tamboro: %s\n", failed.error.c_str());
                Shutdown();
                return 1;
            }
        } else {
            if (o.autoplay) {
                AutoPlaySettings::Current().enabled = true;
                AutoPlaySettings::Current().mode = mode;
            }
            if (menuBot) MenuBotSettings::Current() = {true, o.playSong >= 0 ? o.playSong : 0};
            SceneManager::LoadScene(0);
        }
        RoundWatch watch;
        while (!quit) {
            frame();
            watch.AfterFrame();
            if (menuBot) MenuBot::EnsureInMenu();
            if (scripted && script.Finished()) break;
            if (!scripted && menuBot) {
                if (watch.AnyEnded()) break;
                if (mode == PlayMode::Endless && watch.CurrentLoops() >= o.loops) break;
                if (MenuBot::Failed()) break;
            }
            if (quit || LimitReached(o)) break;
            if (o.headless && o.frames < 0 && o.seconds < 0 && Time::time() >= kHeadlessSafetySeconds) break;
        }
        QuitRunningRound();
        if (scripted && !script.Finished())
            script.Abort(quit ? "the game was quit first" : "the run's time limit came first");
        if (watch.AnyEnded()) {
            direct = watch.Last();
        } else if (menuBot) {
            RoundResult now;
            if (watch.Current(now) && mode == PlayMode::Endless && now.loops >= o.loops) {
                now.outcome = "stopped";
                direct = now;
            } else {
                code = 1;
                if (MenuBot::Failed()) std::fprintf(stderr, "tamboro: %s\n", MenuBot::FailureText().c_str());
            }
        }
        AutoPlaySettings::Current().enabled = false;
        if (scripted && script.Failed()) {
            std::fprintf(stderr, "tamboro: script %s\n", script.Failure().c_str());
            code = kScriptFailed;
        }
    }
    if (o.listControls)
        for (const std::string& line : ListControls()) std::printf("%s\n", line.c_str());
    if (direct) {
        // The round's last writes go to the disk now, so the line can say whether they arrived.
        Prefs::CommitFrame();
        direct->saved = Prefs::AllSaved();
    }
    if (o.resultJson) std::printf("%s\n", RunJson(direct ? &*direct : nullptr).c_str());
    std::fflush(stdout);
    if (!o.screenshotPath.empty() && !Screenshot::Finished()) {
        // The run ended before the moment asked for: draw and keep its last frame.
        RenderPipeline::SetEnabled(true);
        RenderPipeline::RenderFrame();
        if (!Display::SaveScreenshot(o.screenshotPath)) code = code ? code : 1;
    } else if (Screenshot::Status() == Screenshot::State::Failed) {
        code = code ? code : 1;
    }
    if (const int signal = StopSignal::Received()) {
        std::fprintf(stderr, "tamboro: stopped by %s at frame %lld\n", StopSignal::Name(signal),
                     static_cast<long long>(Time::frameCount()));
        code = StopSignal::ExitCode(signal);
    }
    Prefs::CommitFrame();
    if (!Prefs::AllSaved()) {
        std::fprintf(stderr, "tamboro: progress of this run could not be saved (%s)\n",
                     SaveBannerText(Prefs::WriteProblem()));
        if (code == 0) code = kExitUnsaved;
    }
    Shutdown();
    StopSignal::Uninstall();
    return code;
}

#include "app/game_app.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/boot_scene.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/play_audio.h"
#include "platform/backend/display.h"
#include "platform/backend/sdl/event_pump.h"
#include "platform/backend/sdl/real_clock.h"
#include "platform/core/frame_clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/sdk/vibration.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/prefs.h"

namespace {
using namespace Engine;

// Wall-clock frames for the window; vsync in Present paces them.
class WindowClock final : public FrameClock {
public:
    double NextDelta() override { return clock.Tick(); }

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

class ScreenshotTaker {
public:
    explicit ScreenshotTaker(const LaunchOptions& o) : path(o.screenshotPath), at(o.screenshotAt) {}
    bool Wanted() const { return !path.empty() && !taken; }
    // Called after a frame was drawn and before it is presented.
    void AfterFrame(bool lastFrame) {
        if (!Wanted()) return;
        if ((at >= 0 && Time::time() >= at - 1e-9) || (at < 0 && lastFrame)) Take();
    }
    void Take() {
        taken = true;
        ok = Display::SaveScreenshot(path);
    }
    bool ok = true;

private:
    std::string path;
    double at;
    bool taken = false;
};
}  // namespace

int RunGame(const LaunchOptions& o) {
    Log::SetLevel(Log::ParseLevel(o.logLevel, LogLevel::Info));
    if (o.seed) Random::InitState(*o.seed);
    if (!o.playAudio.empty()) return PlayAudioFile(o.playAudio, o.pitch);

    if (!o.dataDir.empty()) DataPaths::SetOverride(o.dataDir);
    Prefs::Open(DataPaths::PrefsFile());
    World::Boot();

    DisplayOptions display;
    display.mode = o.headless ? DisplayMode::Headless : DisplayMode::Windowed;
    display.width = o.screenWidth;
    display.height = o.screenHeight;
    std::string error;
    if (!Display::Open(display, &error)) {
        std::fprintf(stderr, "tamboro: %s\nRun without a window: tamboro --headless --seconds 5\n", error.c_str());
        World::Shutdown();
        Prefs::Close();
        return 1;
    }
    AudioEngine::Init(o.headless ? DeviceKind::Null : DeviceKind::Sdl);
    Vibration::Init();

    RegisterBootScene();
    SceneManager::LoadScene(0);

    std::unique_ptr<FrameClock> clock;
    if (o.headless)
        clock = std::make_unique<HeadlessClock>(o.fps);
    else
        clock = std::make_unique<WindowClock>();
    ScreenshotTaker shot(o);

    for (;;) {
        if (!o.headless) {
            EventPump::Poll();
            if (EventPump::QuitRequested()) break;
        }
        World::Step(clock->NextDelta());
        const bool last = LimitReached(o) || (o.headless && o.frames < 0 && o.seconds < 0 &&
                                             Time::time() >= kHeadlessSafetySeconds);
        shot.AfterFrame(last);
        Display::Present();
        if (last) break;
    }
    if (shot.Wanted()) shot.Take();

    World::Shutdown();
    Display::Close();
    Prefs::Close();
    return shot.ok ? 0 : 1;
}

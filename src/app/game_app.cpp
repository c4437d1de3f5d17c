#include "app/game_app.h"

#include <cstdio>
#include <memory>

#include "app/boot_scene.h"
#include "platform/core/frame_clock.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/prefs.h"

namespace {
bool LimitReached(const LaunchOptions& o) {
    if (o.frames >= 0 && Engine::Time::frameCount() >= o.frames) return true;
    if (o.seconds >= 0 && Engine::Time::time() >= o.seconds - 1e-9) return true;
    return false;
}
}  // namespace

int RunGame(const LaunchOptions& o) {
    using namespace Engine;
    Log::SetLevel(Log::ParseLevel(o.logLevel, LogLevel::Info));
    if (o.seed) Random::InitState(*o.seed);
    if (!o.dataDir.empty()) DataPaths::SetOverride(o.dataDir);
    Prefs::Open(DataPaths::PrefsFile());

    World::Boot();
    RegisterBootScene();
    SceneManager::LoadScene(0);

    std::unique_ptr<FrameClock> clock = std::make_unique<HeadlessClock>(o.fps);
    while (!LimitReached(o)) {
        World::Step(clock->NextDelta());
        if (o.frames < 0 && o.seconds < 0 && o.headless && Time::frameCount() >= 60 * 60 * 60) break;
    }
    World::Shutdown();
    Prefs::Close();
    return 0;
}

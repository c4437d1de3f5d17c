/*
 * Brings the game up without a window for benchmarks and tests. Scene 0 is registered with a
 * builder that creates the managers and then runs the caller's extra step; the menu and play
 * scenes are registered after it. Scene 0 is loaded and stepped first, so the managers exist by
 * the time scene 1 loads.
 */
#include "menu_boot.h"

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/storage/prefs.h"
#include "menus/settings.h"
#include "play_screen/ui_controller.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_scene.h"
#include "scenes/settings_layout.h"

void RegisterHeadlessBoot(const char* name, std::function<void()> then) {
    Engine::SceneManager::Register(0, {name,
                                       [then] {
                                           // This runs when scene 0 is built, not at registration,
                                           // so the lambda keeps its own copy of then.
                                           Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
                                           Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
                                           Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
                                           Engine::SceneObject::Create("CorvoMainThread")
                                               .AddComponent<CorvoMainThread>();
                                           BuildRoundOutcomeUi();
                                           // An empty then is allowed and adds nothing to the
                                           // scene.
                                           if (then) then();
                                       },
                                       {}});
}

bool BootHeadlessMenu(int width, int height, int menuFrames) {
    constexpr double kDt = 1.0 / 60.0;
    Engine::World::Boot();
    Engine::Log::SetLevel(Engine::LogLevel::Error);
    if (!Engine::Display::Open({Engine::DisplayMode::Headless, width, height})) return false;
    Engine::Prefs::SetInt(SaveKeys::isStart, 1);
    RegisterHeadlessBoot("Boot", BuildSettings);
    RegisterMenuScene();
    RegisterPlayScene();
    Engine::SceneManager::LoadScene(0);
    // Two frames at 1/60 s let the boot scene start before the next load.
    for (int i = 0; i < 2; ++i) Engine::World::Step(kDt);
    Engine::SceneManager::LoadScene(1);
    for (int i = 0; i < menuFrames; ++i) Engine::World::Step(kDt);
    return true;
}

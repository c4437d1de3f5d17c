/*
 * Creates the objects that outlive scene loads and tells the scene manager how to build the
 * scenes. Registering runs no intro code: the stored builder creates the managers and then the
 * intro itself once that scene is built, so the intro can count on them. Managers are created in a
 * fixed order, and the settings hooks, play pools and shared panels follow once they exist.
 */
#include "app/game_boot.h"

#include "ads/brisa_advertisement.h"
#include "ads/corvo_advertisement.h"
#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "menus/settings.h"
#include "play_screen/ui_controller.h"
#include "services/crash_report_init.h"
#include "services/get_app_data.h"
#include "services/notify_manager.h"
#include "services/share_game.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/scene_index.h"
#include "import/my_music.h"
#include "platform/core/component.h"
#include "platform/core/scene_manager.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_scene.h"
#include "scenes/play_templates.h"
#include "scenes/settings_layout.h"

namespace {
template <class T>
void Persistent(const char* name) {
    // A second call finds the first instance and adds no duplicate, so building the intro again
    // keeps the managers and their state.
    if (Engine::SceneManager::FindObjectOfType<T>(true)) return;
    auto& obj = Engine::SceneObject::Create(name);
    obj.AddComponent<T>();
    Engine::SceneManager::DontDestroyOnLoad(obj);
}
}  // namespace

void CreatePersistentManagers() {
    // Before the save data, which checks the stored song against the catalog the imports join.
    Persistent<MyMusic>("MyMusic");
    Persistent<SaveData>("SaveData");
    Persistent<GameManager>("GameManager");
    Persistent<AudioManager>("AudioManager");
    Persistent<CorvoMainThread>("CorvoMainThread");
    Persistent<GameCommon::GameAdvertisment::BrisaAdvertisement>("BrisaAdvertisement");
    Persistent<GameCommon::GameAdvertisment::CorvoAdvertisement>("CorvoAdvertisement");
    Persistent<GameCommon::PyraTracking::CrashReportInit>("CrashReportInit");
    Persistent<GameCommon::PyraTracking::PyraMassage>("PyraMassage");
    Persistent<NotifyManager>("NotifyManager");
    Persistent<ShareGame>("ShareGame");
    Persistent<GameCommon::GameNetwork>("GameNetwork");
    BuildMoreAppsPanels();
    // Both hooks look up their targets at the moment of the call, so they hold no pointer to an
    // object that has since gone.
    Settings::openMoreApps = [] {
        GetAppData* promo = GetAppData::Instance();
        UIController* ui = UIController::Instance();
        if (!promo) return;
        // The callback may run after the UI has been destroyed, so it carries a Ref and tests it
        // again; with no UI it does nothing.
        Engine::Ref<UIController> uiRef = ui ? Engine::Ref<UIController>(*ui) : Engine::Ref<UIController>();
        promo->ShowMoreListApp([uiRef] { if (UIController* u = uiRef.Get()) u->GetAppNoConection(); }, nullptr);
    };
    Settings::openShare = [] {
        if (auto* share = Engine::SceneManager::FindObjectOfType<ShareGame>(true)) share->Share();
    };
    // The tile and marker copies are made now, not during the first play scene's load.
    RegisterPlayPools();
    BuildRoundOutcomeUi();
    BuildSettings();
}

void RegisterGameScenes() {
    Engine::SceneManager::Register(static_cast<int>(SceneIndex::Intro), {"Intro", [] {
                                       CreatePersistentManagers();
                                       BuildIntroScene();
                                   },
                                   {}});
    RegisterMenuScene();
    RegisterPlayScene();
}

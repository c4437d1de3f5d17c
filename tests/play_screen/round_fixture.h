#pragma once
#include <string>
#include <vector>

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/catalog_fixture.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher_extension.h"
#include "gameplay/game_controller.h"
#include "menus/song.h"
#include "platform/core/scene_manager.h"
#include "platform/input/screen.h"
#include "platform/input/touch_script.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "play_screen/play_ui_controller.h"
#include "play_screen/ui_controller.h"
#include "scenes/play_hud_scene.h"
#include "support/world_fixture.h"

// A run as the boot flow leaves it (SaveData, GameManager, AudioManager, the job queue and the
// persistent UI controller) over the small fixture catalogs, with the play scene registered as
// build 2: the chart player first, then the HUD, wired together as the play scene does it. Frames
// step in 1/64 s, which sums exactly, so "5 s of game time" means exactly that.
class RoundTest : public WorldTest {
protected:
    static constexpr double kDt = 1.0 / 64.0;

    void SetUp() override {
        WorldTest::SetUp();
        PrepareResources();
        Engine::Screen::SetSimulatedSize(1080, 1920);
        Engine::SceneManager::Register(1, {"Menu", [] {}, {}});
        Engine::SceneManager::Register(2, {"Play", [] { BuildRound(); }, {}});
        Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
        Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
        Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
        Engine::SceneObject::Create("CorvoMainThread").AddComponent<CorvoMainThread>();
        ui = &BuildRoundOutcomeUi();
        Step(1);
    }

    // The small fixture catalogs; a look test uses the generated content instead.
    virtual void PrepareResources() { folder.Use(); }

    static void BuildRound() {
        auto& gcObject = Engine::SceneObject::Create("GameController");
        auto& gc = gcObject.AddComponent<GameController>();
        gc.fallingNote = Engine::Ref<Engine::SceneObject>(Engine::SceneObject::Create("FallingNote"));
        PlayHudRefs refs;
        BuildPlayHud(refs);
        gc.playUI = Engine::Ref<PlayUIController>(refs.playUI);
        refs.playUI->gameController = Engine::Ref<GameController>(gc);
    }

    // Loads the play scene as the game does and lets its start steps run.
    void EnterPlayScene() {
        Engine::SceneManager::LoadScene(2);
        Step(1);
        hud = Engine::SceneManager::FindObjectOfType<PlayUIController>();
        gc = GameController::Instance();
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(gc, nullptr);
    }

    // Mode panel → start → play, through the buttons.
    void StartRound(const char* modeButton = nullptr) {
        if (modeButton) Press(Hud(std::string("HudCanvas/ModePanel/Modes/") + modeButton));
        Press(Hud("HudCanvas/ModePanel/Start"));
        Press(Hud("HudCanvas/Play"));
    }

    static void Step(int frames) { Frames(frames, kDt); }
    static void StepSeconds(double s) { Frames(static_cast<int>(s / kDt + 0.5), kDt); }

    Engine::SceneObject* Ui(const std::string& path) const {
        return ui->gameObject().Find("OutcomeCanvas/" + path);
    }
    Engine::SceneObject* Hud(const std::string& path) const { return hud->gameObject().Find(path); }
    static bool Shown(const Engine::SceneObject* obj) { return obj && obj->activeInHierarchy(); }
    static std::string TextOf(const Engine::Ref<Engine::Text>& t) { return t ? t->text : "<none>"; }

    // Taps the button's middle on the screen, as a finger would; the tap lands next frame and
    // lifts in the one after.
    void Press(Engine::SceneObject* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(Shown(button)) << button->Path() << " is not on screen";
        ASSERT_NE(button->GetComponent<Engine::Button>(), nullptr) << button->Path();
        Engine::UiSystem::RefreshLayout();
        const Engine::Rect r = Engine::RectTransform::Of(*button).GetScreenRect();
        Engine::TouchScript::Tap(r.center());
        Step(3);
    }

    void Post(Observer::EventID id, Observer::EventParam p = {}) {
        Observer::EventDispatcher::Instance().PostEvent(id, p);
    }

    // Every post of one event on the current scene's bus, recorded.
    struct EventLog {
        std::vector<Observer::EventParam> posts;
        size_t size() const { return posts.size(); }
    };
    EventLog& Record(Observer::EventID id) {
        logs.push_back(std::make_unique<EventLog>());
        EventLog* log = logs.back().get();
        Observer::EventDispatcher::Instance().RegisterListener(
            id, Observer::Callback([log](Observer::EventParam p) { log->posts.push_back(p); }));
        return *log;
    }

    int Coins() const { return Engine::Prefs::GetInt(Wallet::kKey); }

    CatalogFixture::Folder folder;
    UIController* ui = nullptr;
    PlayUIController* hud = nullptr;
    GameController* gc = nullptr;
    std::vector<std::unique_ptr<EventLog>> logs;
};

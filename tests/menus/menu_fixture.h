#pragma once
#include <ostream>
#include <string>

#include "ads/corvo_advertisement.h"
#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/catalog_fixture.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "data/wallet.h"
#include "foundation/event_dispatcher.h"
#include "menus/song.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/button.h"
#include "play_screen/ui_controller.h"
#include "scenes/play_hud_scene.h"
#include "support/world_fixture.h"

// The preview buttons of an entry: which of play / pause / particle are shown.
struct PreviewState {
    bool play, pause, particle;
    bool operator==(const PreviewState&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const PreviewState& p) {
    return os << "{play " << p.play << ", pause " << p.pause << ", particle " << p.particle << "}";
}
constexpr PreviewState kIdle{true, false, false};
constexpr PreviewState kPlaying{false, true, true};

// A launched game without its scenes: fixture catalogs (song i costs 100·i coins; songs 0 to 2
// are owned from the first launch), a fresh store, and the persistent managers made the way the
// boot flow makes them (SaveData first, the UI controller with its panels last). Scene 2 is an
// empty play scene, so that starting a song shows as a load of it.
class MenuTest : public WorldTest {
protected:
    explicit MenuTest(int songs = 12) : folder(songs) {}

    void SetUp() override {
        WorldTest::SetUp();
        folder.Use();
        Engine::Prefs::Open(prefsDir / "prefs.db");
        Engine::Screen::SetSimulatedSize(1080, 1920);
        Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
        Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
        Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
        Engine::SceneObject::Create("CorvoMainThread").AddComponent<CorvoMainThread>();
        BuildRoundOutcomeUi();
        Engine::SceneManager::Register(2, {"Play", [] { Engine::SceneObject::Create("PlayMarker"); }, {}});
        Frames(1);
    }
    void TearDown() override {
        // The intro switches the diagnostic log off for the run; the next test starts with it on.
        Engine::Log::SetEnabled(true);
        WorldTest::TearDown();
    }

    static SongInfo& SongAt(int id) { return SongData::Instance().songInfos[static_cast<size_t>(id)]; }
    static int SongCount() { return SongData::Instance().Count(); }
    static int Coins() { return Engine::Prefs::GetInt(Wallet::kKey); }
    static void SetCoins(int coins) { Engine::Prefs::SetInt(Wallet::kKey, coins); }
    static int CurrentSong() { return Engine::Prefs::GetInt(SaveKeys::currentSong); }
    static void SetCurrentSong(int id) { Engine::Prefs::SetInt(SaveKeys::currentSong, id); }
    static AudioManager& Audio() { return *AudioManager::Instance(); }
    static UIController& Ui() { return *UIController::Instance(); }
    static GameManager& Game() { return *GameManager::Instance(); }
    static void Post(Observer::EventID id, Observer::EventParam p = {}) {
        Observer::EventDispatcher::Instance().PostEvent(id, p);
    }
    // The play scene's load was started (it switches within a few frames).
    static bool PlaySceneRequested() {
        return Engine::SceneManager::IsLoading() || Engine::SceneManager::GetActiveScene().buildIndex == 2;
    }
    static bool PlaySceneLoaded() { return Engine::SceneManager::GetActiveScene().buildIndex == 2; }

    // Presses a button of an entry by its path below the entry, as a tap on it would.
    static void Press(Engine::SceneObject& root, const std::string& path) {
        Engine::SceneObject* obj = root.Find(path);
        ASSERT_NE(obj, nullptr) << path;
        auto* button = obj->GetComponent<Engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(obj->activeInHierarchy()) << path << " is not shown";
        button->Press();
    }
    static bool Shown(const Engine::Ref<Engine::SceneObject>& obj) { return obj && obj->activeSelf(); }
    static PreviewState Preview(const Song& s) {
        return {Shown(s.playMusicButton), Shown(s.pauseMusicButton), Shown(s.uiParticle)};
    }

    CatalogFixture::Folder folder;
    Engine::Testing::TempDir prefsDir{"menus"};
};

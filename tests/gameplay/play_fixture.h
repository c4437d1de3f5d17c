#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/corvo_main_thread.h"
#include "audio/audio_manager.h"
#include "data/game_manager.h"
#include "data/save_data.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "foundation/event_dispatcher.h"
#include "foundation/event_dispatcher_extension.h"
#include "gameplay/game_controller.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_test_support.h"
#include "platform/core/scene_manager.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "play_screen/ui_controller.h"
#include "scenes/play_hud_scene.h"
#include "scenes/play_scene.h"
#include "support/world_fixture.h"

// A run as the boot flow leaves it (SaveData, GameManager, AudioManager, the job queue and the
// persistent UI), over the built-in catalogs and materials, with the headless audio device
// mixing in step with the frames. Songs can be given charts and clips of a test's own: the
// clips go into a folder searched before the built-in content.
class PlayTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::Resources::SetRoots({sounds.Path(), TB_GENERATED_DIR, TB_ASSET_DIR});
        Engine::Screen::SetSimulatedSize(1080, 1920);
        if (WithAudio()) Engine::AudioEngine::Init(Engine::DeviceKind::Null);
        Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
        Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
        Engine::SceneObject::Create("AudioManager").AddComponent<AudioManager>();
        Engine::SceneObject::Create("CorvoMainThread").AddComponent<CorvoMainThread>();
        BuildRoundOutcomeUi();
        Frames(1);
    }
    void TearDown() override {
        WorldTest::TearDown();
        Engine::Resources::UseDefaultRoots();
    }
    virtual bool WithAudio() const { return true; }

    // A silent clip of this length under "songs/<name>" (8 kHz mono: small, and the mixer
    // resamples it like any song).
    std::string SilentClip(const std::string& name, double seconds) {
        std::filesystem::create_directories(sounds.Path() / "songs");
        const std::vector<float> samples(static_cast<size_t>(seconds * 8000.0), 0.f);
        Engine::Testing::WriteSound(sounds.Path() / "songs" / (name + ".wav"), samples, 1, 8000);
        return "songs/" + name;
    }

    // Gives song id a chart of its own: (noteStart, spawnPosition, typeSpawn) per note.
    struct Note {
        float start;
        float x = 0.f;
        int kind = 0;
    };
    static void SetChart(int id, int noteLength, const std::vector<Note>& notes, const std::string& clip = "") {
        SongInfo& s = *SongData::Instance().Find(id);
        s.ReplaceChartText();
        s.noteLength = noteLength;
        s.note.assign(notes.size(), 60);
        s.noteStart.clear();
        s.noteEnd.clear();
        s.lengthOfNote.clear();
        s.spawnPosition.clear();
        s.typeSpawn.clear();
        for (const Note& n : notes) {
            s.noteStart.push_back(n.start);
            s.noteEnd.push_back(n.start);
            s.lengthOfNote.push_back(0.f);
            s.spawnPosition.push_back(n.x);
            s.typeSpawn.push_back(n.kind);
        }
        if (!clip.empty()) s.audioClip = clip;
    }

    // Opens the play scene for song id the way the menu does, and lets its start steps run.
    PlaySceneObjects OpenPlay(int id, bool withHud = true) {
        Engine::Prefs::SetInt(SaveKeys::currentSong, id);
        Engine::SceneManager::Register(2, {"Play", [withHud] { withHud ? BuildPlayScene() : BuildPlayField(); }, {}});
        Engine::SceneManager::LoadScene(2);
        Frames(1);
        return FindPlaySceneObjects();
    }

    static GameManager& Manager() { return *GameManager::Instance(); }

    // Every post of one event on the current scene's bus.
    struct EventLog {
        std::vector<Observer::EventParam> posts;
        std::size_t size() const { return posts.size(); }
    };
    EventLog& Record(Observer::EventID id) {
        logs.push_back(std::make_unique<EventLog>());
        EventLog* log = logs.back().get();
        Observer::EventDispatcher::Instance().RegisterListener(
            id, Observer::Callback([log](Observer::EventParam p) { log->posts.push_back(p); }));
        return *log;
    }
    static void Post(Observer::EventID id, Observer::EventParam p = {}) {
        Observer::EventDispatcher::Instance().PostEvent(id, p);
    }

    Engine::Testing::TempDir sounds{"play"};
    std::vector<std::unique_ptr<EventLog>> logs;
};

#pragma once
#include <memory>
#include <vector>

#include "data/song_info.h"
#include "foundation/event_param.h"
#include "foundation/singleton_bind_alive.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/tween/tween.h"

namespace Engine {
class AudioClip;
class AudioSource;
}  // namespace Engine

// Plays all sound of the game: the round's song, the looping menu previews, button and outcome
// effects, gun sounds, the calibration beat, and asks for a short vibration pulse when a gun fires
// or a coin is hit. Persistent; the menu and each play scene make it register its listeners again.
class AudioManager : public GameCommon::SingletonBindAlive<AudioManager> {
public:
    // Effect ids of soundEffects.
    static constexpr int kClick = 0;
    static constexpr int kWin = 1;
    static constexpr int kLose = 2;
    static constexpr int kCoin = 3;
    static constexpr float kDemoTime = 15.f;
    // The asset naming the effect clips ("soundEffects", "gunSound", "gunDrawSound").
    static constexpr const char* soundAsset = "SoundData";
    // Whether the song's audio decodes at all; a song whose file is missing or does not decode
    // is not started (a round without its music is no round), and one log line says why.
    static bool CanPlaySong(const SongInfo& song);
    // The notice a player sees for such a song.
    static constexpr const char* unplayableTitle = "SONG UNAVAILABLE";
    static constexpr const char* unplayableText = "ITS MUSIC CAN'T BE PLAYED";
    static constexpr const char* unplayableChartText = "ITS CHART CAN'T BE PLAYED";

    // The song catalog's own list once the manager is created; null before.
    std::vector<SongInfo>* songInfos = nullptr;
    // The song last started by Play or PlayDemo.
    SongInfo* curSong = nullptr;
    // One-shot effects by id: click, win, lose, coin hit.
    std::vector<std::shared_ptr<Engine::AudioClip>> soundEffects;
    // Shot and draw sound of each gun, indexed by gun id.
    std::vector<std::shared_ptr<Engine::AudioClip>> gunSound;
    std::vector<std::shared_ptr<Engine::AudioClip>> gunDrawSound;
    // The music source (songs, previews, calibration beat) and the effects source. Whatever the
    // scene leaves unset when the manager wakes is made on children of its object: the sources
    // routed to the "Music" and "Sound" mixers, the clips named by the sound asset (or, without
    // it, sfx/click, sfx/win, sfx/lose, sfx/coin and sfx/gun<id>_shot / _draw).
    Engine::Ref<Engine::AudioSource> song;
    Engine::Ref<Engine::AudioSource> sound;
    // The preview loop last started; kept after it is stopped.
    Engine::RoutineHandle demo;
    bool isVbration = false;

    // Starts song id from `time` seconds with a 3-s fade-in. The pitch is left as the round set it.
    void Play(int id, float time);
    // Stops the music and loops the first 18 s of song id: fade in over 3 s, fade out from 15 s.
    void PlayDemo(int id);
    // Fades out over `time` seconds of real time and pauses then; 0 silences at once and
    // pauses on the next frame.
    void Pause(float time);
    // Un-pauses and fades in over 2 s of real time.
    void Resume();
    // Pitch back to 1, music stopped, preview loop stopped.
    void Stop();
    void SoundPlayOneShot(int id);
    void PlayGunSound(int id);
    void PlayGunDrawSound(int id);
    // Plays clip once on the music source, over whatever it plays.
    void PlayTest(const std::shared_ptr<Engine::AudioClip>& clip);
    // Listens to the round's events on the current scene's bus.
    void Register();

protected:
    void OnAwake() override;
    void Start() override;

private:
    Engine::Routine DemoSong(float demoTime);
    Engine::Routine PauseAfter(float time);
    // One volume animation of the music at a time: a new one replaces the running one.
    void FadeSong(float to, float duration, bool realTime);
    void CancelPendingPause();
    void SetUpSources();
    void LoadDefaultClips();

    void OnPlayerPause(Observer::EventParam);
    void OnPlayerNearDeath(Observer::EventParam);
    void OnPlayerResume(Observer::EventParam);
    void OnPlayerStop(Observer::EventParam);
    void OnPlayerHitCoin(Observer::EventParam);

    Engine::Tween songFade;
    Engine::RoutineHandle pendingPause;
};

/*
 * Plays music through one source and effects through another, and turns the round's events into
 * pauses, resumes and stops. OnAwake prepares the sources and clips, then Start registers the
 * listeners and reads the vibration setting. The music methods share the song source, one running
 * fade and one pending pause: a new fade replaces the old one, and Play, Resume and Stop each
 * cancel a pause that has not happened yet. The preview loop is a coroutine that runs until Stop
 * ends it.
 */
#include "audio/audio_manager.h"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "data/gun_data.h"
#include "data/save_keys.h"
#include "data/stored_flag.h"
#include "data/song_data.h"
#include "foundation/callback.h"
#include "foundation/event_dispatcher_extension.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_tweens.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/sdk/vibration.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"

namespace {

// Element id of list, or null when it has none (an absent element makes an operation do nothing).
template <class T>
T* At(std::vector<T>& list, int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(id)];
}

std::shared_ptr<Engine::AudioClip> Effect(const std::string& name) {
    // Decoded when first played: a menu session never plays the outcome sounds, and a round
    // plays one gun's of the six.
    return Engine::AudioClip::Load(name, Engine::AudioClipLoadType::DecompressOnPlay);
}

// The clip names of one list of the sound asset, or none when it has no such list of names.
std::optional<std::vector<std::string>> ClipNames(const nlohmann::json& asset, const char* key) {
    const auto it = asset.find(key);
    if (it == asset.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& n : *it) {
        // One entry that is not a string rejects the whole list. Clips are found by position, so
        // leaving out a single entry would shift the ids of all that follow.
        if (!n.is_string()) return std::nullopt;
        names.push_back(n.get<std::string>());
    }
    return names;
}

// The effect lists come from the sound asset the content build writes; without it (or with a
// broken list) the clips are found by their usual names.
std::vector<std::string> ListOrDefault(const std::optional<nlohmann::json>& asset, const char* key,
                                       std::vector<std::string> fallback) {
    if (asset && asset->is_object()) {
        // An empty array is a valid list and is returned as it is; the usual names step in only
        // when the list is absent or malformed.
        if (auto names = ClipNames(*asset, key)) return *names;
        Engine::Log::Warningf("AudioManager: SoundData has no list of clip names \"{}\"; using the usual names", key);
    }
    return fallback;
}

}  // namespace

void AudioManager::OnAwake() {
    SingletonBindAlive<AudioManager>::OnAwake();
    songInfos = &SongData::Instance().songInfos;
    SetUpSources();
    LoadDefaultClips();
}

void AudioManager::Start() {
    Register();
    // Copied from storage once. Shots and coin hits test this field, so a change of the setting
    // has to be written here as well to take effect.
    isVbration = StoredFlag(SaveKeys::vibration);
    Engine::Vibration::Init();
}

void AudioManager::SetUpSources() {
    if (!song) {
        auto& music = gameObject().CreateChild("Music").AddComponent<Engine::AudioSource>();
        music.SetOutputAudioMixerGroup(&Engine::AudioMixer::Music().group());
        song = &music;
    }
    if (!sound) {
        auto& effects = gameObject().CreateChild("Sound").AddComponent<Engine::AudioSource>();
        effects.SetOutputAudioMixerGroup(&Engine::AudioMixer::Sound().group());
        sound = &effects;
    }
}

void AudioManager::LoadDefaultClips() {
    // Nothing to load when the scene has set all three lists. Otherwise only the empty ones are
    // filled, since load skips a list that already has clips.
    if (!soundEffects.empty() && !gunSound.empty() && !gunDrawSound.empty()) return;
    const auto asset = Engine::Resources::LoadJson(soundAsset);
    if (asset && !asset->is_object()) Engine::Log::Warning("AudioManager: SoundData is not an object; using the usual names");
    std::vector<std::string> shots, draws;
    // A gun's id is its position in both lists: with two guns the shots are sfx/gun0_shot and
    // sfx/gun1_shot.
    for (int i = 0; i < GunData::Instance().Count(); ++i) {
        shots.push_back("sfx/gun" + std::to_string(i) + "_shot");
        draws.push_back("sfx/gun" + std::to_string(i) + "_draw");
    }
    const auto load = [](std::vector<std::shared_ptr<Engine::AudioClip>>& into, const std::vector<std::string>& names) {
        if (!into.empty()) return;
        for (const auto& n : names) into.push_back(Effect(n));
    };
    // The fallback order must match the effect ids: sfx/click at kClick (0) through sfx/coin at
    // kCoin (3).
    load(soundEffects, ListOrDefault(asset, "soundEffects", {"sfx/click", "sfx/win", "sfx/lose", "sfx/coin"}));
    load(gunSound, ListOrDefault(asset, "gunSound", shots));
    load(gunDrawSound, ListOrDefault(asset, "gunDrawSound", draws));
}

void AudioManager::Register() {
    using Observer::EventDispatcherExtension;
    using Observer::EventID;
    using Observer::Callback;
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerPause, Callback(this, &AudioManager::OnPlayerPause));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerResume, Callback(this, &AudioManager::OnPlayerResume));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerNearDeath,
                                               Callback(this, &AudioManager::OnPlayerNearDeath));
    // Losing, winning and taking the coin end the music the same way, so they share one handler.
    // Hitting a coin only plays an effect and leaves the music running.
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerLose, Callback(this, &AudioManager::OnPlayerStop));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerWin, Callback(this, &AudioManager::OnPlayerStop));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerTakeCoin, Callback(this, &AudioManager::OnPlayerStop));
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerHitCoin,
                                               Callback(this, &AudioManager::OnPlayerHitCoin));
}

void AudioManager::FadeSong(float to, float duration, bool realTime) {
    // The old fade goes first; two running at once would both write the volume of the same source.
    songFade.Kill();
    if (!song) return;
    songFade = Engine::AudioTweens::Volume(*song, to, duration).SetUpdate(realTime);
}

void AudioManager::CancelPendingPause() {
    // A pause still waiting to happen must not catch the music started or resumed after it.
    if (pendingPause) StopCoroutine(pendingPause);
    pendingPause = {};
}

void AudioManager::Play(int id, float time) {
    SongInfo* next = songInfos ? At(*songInfos, id) : nullptr;
    if (!next) return;
    // Points into the song catalog's own vector, so it holds only while that vector is not
    // resized. It is set even when there is no source to play on.
    curSong = next;
    if (!song) return;
    CancelPendingPause();
    song->SetClip(curSong->LoadAudioClip());
    // Silent before it starts, so nothing is heard at the old volume ahead of the fade's first
    // step.
    song->SetVolume(0.f);
    song->Play();
    FadeSong(1.f, 3.f, false);
    song->SetTime(time);
}

void AudioManager::PlayDemo(int id) {
    // Ends an earlier preview too; otherwise two loops would restart the same source in turn.
    // Because this comes before the id is checked, an unknown id leaves silence.
    Stop();
    SongInfo* next = songInfos ? At(*songInfos, id) : nullptr;
    if (!next) return;
    curSong = next;
    if (!song) return;
    song->SetClip(curSong->LoadAudioClip());
    demo = StartCoroutine(DemoSong(kDemoTime));
}

Engine::Routine AudioManager::DemoSong(float demoTime) {
    while (true) {
        if (!song) co_return;
        song->SetVolume(0.f);
        song->Play();
        FadeSong(1.f, 3.f, false);
        song->SetTime(0.f);
        co_await Engine::WaitForSeconds{demoTime};
        FadeSong(0.f, 3.f, false);
        // Waits out the fade before starting over, so the jump back to 0 is not heard. One turn
        // takes 15 + 3 = 18 s.
        co_await Engine::WaitForSeconds{3.0};
    }
}

void AudioManager::Pause(float time) {
    if (!song) return;
    // The fade and the wait in PauseAfter both use real time, so they end together even while game
    // time stands still.
    FadeSong(0.f, time, true);
    // Silent now, not at the next animation step.
    if (time <= 0.f) song->SetVolume(0.f);
    CancelPendingPause();
    pendingPause = StartCoroutine(PauseAfter(time));
}

Engine::Routine AudioManager::PauseAfter(float time) {
    co_await Engine::WaitForSecondsRealtime{time};
    // This routine is about to end, so its handle is dropped; a later CancelPendingPause then has
    // nothing to stop.
    pendingPause = {};
    if (song) song->Pause();
}

void AudioManager::Resume() {
    if (!song) return;
    CancelPendingPause();
    song->UnPause();
    // Unlike Play, this does not set the volume to 0 first: the fade climbs from whatever level
    // the pause had reached.
    FadeSong(1.f, 2.f, true);
}

void AudioManager::Stop() {
    CancelPendingPause();
    if (song) {
        // Play leaves the pitch alone, so a round's changed pitch would carry over into the next
        // song without this.
        song->SetPitch(1.f);
        song->Stop();
    }
    if (demo) StopCoroutine(demo);
}

void AudioManager::SoundPlayOneShot(int id) {
    const auto* clip = At(soundEffects, id);
    // clip is null for an id outside the list, and *clip is null for an entry that holds no clip;
    // both are passed over silently.
    if (clip && *clip && sound) sound->PlayOneShot(*clip);
}

void AudioManager::PlayGunSound(int id) {
    const auto* clip = At(gunSound, id);
    if (!clip || !*clip || !sound) return;
    sound->PlayOneShot(*clip);
    // Reached only when the shot was played, so a gun without a clip does not vibrate either. A
    // coin hit differs: it vibrates even if its sound is absent.
    if (isVbration) Engine::Vibration::Vibrate();
}

void AudioManager::PlayGunDrawSound(int id) {
    const auto* clip = At(gunDrawSound, id);
    if (clip && *clip && sound) sound->PlayOneShot(*clip);
}

void AudioManager::PlayTest(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (clip && song) song->PlayOneShot(clip);
}

void AudioManager::OnPlayerPause(Observer::EventParam) {
    Pause(0.f);
}

void AudioManager::OnPlayerNearDeath(Observer::EventParam) {
    // Treated exactly like a pause, so the song keeps its position and OnPlayerResume can carry on
    // from there.
    Pause(0.f);
}

void AudioManager::OnPlayerResume(Observer::EventParam) {
    Resume();
}

void AudioManager::OnPlayerStop(Observer::EventParam) {
    Stop();
}

void AudioManager::OnPlayerHitCoin(Observer::EventParam) {
    // Whether the coin was hit or passed by, it sounds and vibrates.
    SoundPlayOneShot(kCoin);
    if (isVbration) Engine::Vibration::Vibrate();
}

bool AudioManager::CanPlaySong(const SongInfo& song) {
    const auto& clip = song.LoadAudioClip();
    // A null clip and a clip that exists but is not valid both count as unplayable.
    return clip && clip->IsValid();
}

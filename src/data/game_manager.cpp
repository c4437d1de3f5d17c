/*
 * Sets up the values a round is played with. OnAwake takes the song, sensitivity and latency
 * offset from the stores; Start then derives the lane's half-width from the screen, dividing by
 * the reference aspect that OnAwake has set.
 */
#include "data/game_manager.h"

#include <algorithm>
#include <cmath>

#include "data/save_data.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "platform/core/log.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"

namespace {

constexpr float kReferenceAspect = 0.5625f;
constexpr float kMaxTravelDistance = 0.65f;

float Aspect(int w, int h) {
    // Without the casts a portrait screen would divide to 0.
    return static_cast<float>(w) / static_cast<float>(h);
}

}  // namespace

void GameManager::OnAwake() {
    SingletonBindAlive<GameManager>::OnAwake();
    SongData& songs = SongData::Instance();
    songInfo = songs.Find(SaveData::CurrentSongId(songs));
    sensitive = Engine::Prefs::GetFloat(SaveKeys::sensitive);
    musicAdjustment = ClampMusicAdjustment(Engine::Prefs::GetFloat(SaveKeys::musicAdjustment), "stored");
    resolution = kReferenceAspect;
}

void GameManager::Start() {
    isOpen = false;
    const int w = Engine::Screen::width();
    const int h = Engine::Screen::height();
    width = static_cast<float>(w);
    newResolution = Aspect(w, h);
    // Narrower screens get a narrower lane; 9:14 and wider are capped.
    const float x = newResolution / resolution;
    // 9:16 gives x = 1 and 0.5; 9:20 gives x = 0.8 and 0.32.
    travelDistance = std::clamp(0.5f * x * x, 0.f, kMaxTravelDistance);
}

float GameManager::ClampMusicAdjustment(float value, const char* what) {
    // NaN is caught first because clamp would pass it through.
    const float kept = std::isnan(value) ? 0.f : std::clamp(value, kMinMusicAdjustment, kMaxMusicAdjustment);
    // Written as a negated equality so that NaN is logged too.
    if (what && !(kept == value))
        Engine::Log::Warningf("MusicAdjustment: {} offset {} lies outside {}..{} s; using {}", what, value,
                              kMinMusicAdjustment, kMaxMusicAdjustment, kept);
    return kept;
}

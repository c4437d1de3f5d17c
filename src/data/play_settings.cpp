/*
 * Supplies the settings a round plays with and swaps in a replay's values while one plays. Apply
 * keeps the given values in one shared Held and puts the sensitivity and music adjustment into the
 * GameManager, saving its old ones. Get then answers from Held instead of the store, until Restore
 * undoes both.
 */
#include "data/play_settings.h"

#include <cmath>
#include <optional>

#include "data/game_manager.h"
#include "data/save_keys.h"
#include "platform/core/reset_list.h"
#include "platform/storage/prefs.h"

namespace PlaySettings {

const std::vector<std::string_view> kStoredKeys = {SaveKeys::keyAimCrossSeconds, SaveKeys::stickAimSpeed};

namespace {
struct Held {
    std::vector<Value> values;
    bool active = false;
    // Filled just for a value that Apply replaced, so Restore leaves the other alone.
    std::optional<float> sensitive;
    std::optional<float> musicAdjustment;
};
Held& H() {
    static Held h;
    return h;
}
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { H() = Held{}; });
}  // namespace

std::vector<Value> Snapshot() {
    std::vector<Value> out;
    const GameManager* gm = GameManager::Instance();
    out.push_back({SaveKeys::sensitive, gm ? gm->sensitive : Engine::Prefs::GetFloat(SaveKeys::sensitive)});
    out.push_back({SaveKeys::musicAdjustment,
                   gm ? gm->musicAdjustment : Engine::Prefs::GetFloat(SaveKeys::musicAdjustment)});
    for (std::string_view key : kStoredKeys) out.push_back({std::string(key), Get(key)});
    return out;
}

float Get(std::string_view key, float fallback) {
    const Held& h = H();
    if (h.active) {
        for (const Value& v : h.values)
            if (v.key == key) return v.value;
        // A key the applied values lack gives the fallback, not the player's stored value.
        return fallback;
    }
    return Engine::Prefs::GetFloat(key, fallback);
}

void Apply(const std::vector<Value>& values) {
    // Puts the player's own values back first; otherwise a second Apply would save the first one's
    // values as the player's.
    Restore();
    Held& h = H();
    h.values = values;
    h.active = true;
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    for (const Value& v : values) {
        if (!std::isfinite(v.value)) continue;
        if (v.key == SaveKeys::sensitive) {
            h.sensitive = gm->sensitive;
            gm->sensitive = v.value;
        } else if (v.key == SaveKeys::musicAdjustment) {
            h.musicAdjustment = gm->musicAdjustment;
            gm->musicAdjustment = GameManager::ClampMusicAdjustment(v.value);
        }
    }
}

void Restore() {
    Held& h = H();
    if (GameManager* gm = GameManager::Instance()) {
        if (h.sensitive) gm->sensitive = *h.sensitive;
        if (h.musicAdjustment) gm->musicAdjustment = *h.musicAdjustment;
    }
    // Clears active too, so Get reads the store again.
    h = Held{};
}

}  // namespace PlaySettings

#pragma once
#include <string>
#include <string_view>
#include <vector>

// The settings that change how a round plays (not how it looks or sounds): the drag
// sensitivity, the latency offset and the key and stick aiming speeds. A replay carries their
// values and plays with them. A new setting that changes play adds its store key to kKeys and
// reads itself through Get.
namespace PlaySettings {

struct Value {
    std::string key;
    float value = 0.f;
};

// Store keys of the play settings that live only in the store (read at a round's start).
// Sensitivity and the offset are held by the GameManager and handled beside them.
extern const std::vector<std::string_view> kStoredKeys;

// What a round started now plays with: every play setting and its value in effect.
std::vector<Value> Snapshot();
// The value a round reads for a stored play setting: the replay's while one plays, else the store's.
float Get(std::string_view key, float fallback = 0.f);
// While a replay plays: its values stand in for the player's, nothing is written to the store.
// Restore gives the GameManager its own values back.
void Apply(const std::vector<Value>& values);
void Restore();

}  // namespace PlaySettings

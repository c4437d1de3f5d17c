#pragma once
#include "platform/physics/collider.h"

// Object layers of the play scene and the check box's five layer sets. Every tile kind, the
// invisible one included, is on the note layer: a tile the check box does not take would place
// no next note, and the song would never reach its end.
namespace PlayLayers {
constexpr int kNote = 8;
constexpr int kEnd = 9;
constexpr int kRealEnd = 10;
constexpr int kNext = 11;
constexpr int kCoin = 12;

constexpr Engine::LayerMask note = Engine::LayerBit(kNote);
constexpr Engine::LayerMask end = Engine::LayerBit(kEnd);
constexpr Engine::LayerMask realEnd = Engine::LayerBit(kRealEnd);
constexpr Engine::LayerMask next = Engine::LayerBit(kNext);
constexpr Engine::LayerMask coin = Engine::LayerBit(kCoin);
constexpr Engine::LayerMask all = note | end | realEnd | next | coin;
}  // namespace PlayLayers

#pragma once
#include <string_view>

#include "platform/storage/prefs.h"

// The one reading of an on/off flag in the store, for every reader: set only when it holds 1.
// Anything else (absent, 0, a stray 2) reads as off, so a switch never shows on while the
// behaviour it stands for stays off.
inline bool StoredFlag(std::string_view key) {
    return Engine::Prefs::GetInt(key) == 1;
}
inline void StoreFlag(std::string_view key, bool on) {
    Engine::Prefs::SetInt(key, on ? 1 : 0);
}

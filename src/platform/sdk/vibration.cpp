#include "platform/sdk/vibration.h"

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace Engine {
namespace {
struct State {
    bool initialized = false;
    bool ownsSubsystem = false;
    SDL_GameController* pad = nullptr;
    int64_t pulses = 0;
    int64_t rumbles = 0;
};
State& S() {
    static State s;
    return s;
}
[[maybe_unused]] const bool registered = ResetList::Add([] { Vibration::Reset(); });

// The first connected gamepad, opened on demand: one plugged in later is found at the next pulse.
SDL_GameController* Pad() {
    State& s = S();
    if (s.pad && !SDL_GameControllerGetAttached(s.pad)) {
        SDL_GameControllerClose(s.pad);
        s.pad = nullptr;
    }
    if (s.pad) return s.pad;
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if ((s.pad = SDL_GameControllerOpen(i))) break;
    }
    return s.pad;
}
}  // namespace

void Vibration::Init() {
    State& s = S();
    if (s.initialized) return;
    s.initialized = true;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warningf("Vibration: no gamepad support ({}); pulses are counted only", SDL_GetError());
            return;
        }
        s.ownsSubsystem = true;
    }
}

bool Vibration::IsInitialized() { return S().initialized; }

void Vibration::Vibrate() {
    State& s = S();
    ++s.pulses;
    if (!s.initialized || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (SDL_GameController* pad = Pad()) {
        if (SDL_GameControllerRumble(pad, 0x6000, 0xC000, kPulseMilliseconds) == 0) ++s.rumbles;
    }
}

int64_t Vibration::PulseCount() { return S().pulses; }
int64_t Vibration::RumbleCount() { return S().rumbles; }

void Vibration::Reset() {
    State& s = S();
    if (s.pad) SDL_GameControllerClose(s.pad);
    if (s.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    s = State{};
}

}  // namespace Engine

/*
 * Rumbles a gamepad through SDL: Start brings up controller support, Pulse finds or reuses an open
 * pad, and Stop releases both, with one shared State between them.
 */
#include <SDL.h>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/core/log.h"
#include "platform/sdk/vibration.h"

namespace Engine {
namespace {
struct State {
    bool ownsSubsystem = false;
    SDL_GameController* pad = nullptr;
};
State& S() {
    static State s;
    return s;
}

// The first connected gamepad, opened on demand: one plugged in later is found at the next pulse.
SDL_GameController* Pad() {
    State& s = S();
    // An unplugged pad keeps its handle until closed here; the search below may then find another.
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

bool Start() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warningf("Vibration: no gamepad support ({}); pulses are counted only", SDL_GetError());
        return false;
    }
    // Set only when this call did the starting, so Stop leaves support begun elsewhere running.
    S().ownsSubsystem = true;
    return true;
}

bool Pulse(int milliseconds) {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return false;
    SDL_GameController* pad = Pad();
    // Low-frequency motor at about 37% of full strength, high-frequency at 75%.
    return pad && SDL_GameControllerRumble(pad, 0x6000, 0xC000, static_cast<Uint32>(milliseconds)) == 0;
}

void Stop() {
    State& s = S();
    if (s.pad) SDL_GameControllerClose(s.pad);
    if (s.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Clears the closed handle, so a second Stop does nothing and Start can run again.
    s = State{};
}

const RumblePort kPort{Start, Pulse, Stop};
}  // namespace

const RumblePort* SdlBackend::Rumble() { return &kPort; }

}  // namespace Engine

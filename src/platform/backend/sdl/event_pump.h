#pragma once
#include <SDL.h>

#include <functional>

namespace Engine {

// Hands SDL's events to the platform layers that read them (input, UI). Platform-internal: game
// code never sees SDL types. Listeners are dropped at World::Shutdown, like the World's hooks.
class EventPump {
public:
    using Listener = std::function<void(const SDL_Event&)>;

    // Returns an id for RemoveListener. Listeners run in the order added.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // Drains SDL's queue: the display handles window events and the fullscreen key (F11) first,
    // then every listener gets each event. Call it once per frame, before World::Step.
    static void Poll();
    // One event along the same path as Poll, for tests and replays.
    static void Dispatch(const SDL_Event& event);

    // Set by a window close or SDL_QUIT; stays set until cleared.
    static bool QuitRequested();
    static void RequestQuit();
    static void ClearQuitRequest();
};

}  // namespace Engine

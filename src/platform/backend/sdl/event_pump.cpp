/*
 * Drains SDL's event queue and takes each event through fixed steps: note a quit, let the window
 * react, turn focus and background changes into app events, then call the listeners. Polled and
 * injected events both go through Dispatch, so they behave alike. The listeners and the quit flag
 * sit in one shared state that the reset list clears. PlatformEvents is a thin front that forwards
 * to this pump, the platform queue and the input layer.
 */
#include "platform/backend/sdl/event_pump.h"

#include <vector>

#include "platform/backend/platform_events.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_input.h"
#include "platform/backend/window_port.h"
#include "platform/core/app_events.h"
#include "platform/core/reset_list.h"

namespace Engine {
namespace {

struct Entry {
    int id;
    EventPump::Listener fn;
};

struct State {
    std::vector<Entry> listeners;
    int nextId = 1;
    bool quit = false;
};

State& S() {
    static State s;
    return s;
}

// nextId keeps counting across a reset, so an id held from before it cannot remove a listener
// added afterwards.
[[maybe_unused]] const bool registered = ResetList::Add([] {
    S().listeners.clear();
    S().quit = false;
});

// A minimised window is a desktop's background; the mobile app events say the same directly.
void TranslateLifecycle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_APP_WILLENTERBACKGROUND: AppEvents::NotifyPause(true); return;
        case SDL_APP_DIDENTERFOREGROUND: AppEvents::NotifyPause(false); return;
        case SDL_APP_TERMINATING: AppEvents::NotifyQuit(); return;
        case SDL_WINDOWEVENT: break;
        default: return;
    }
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: AppEvents::NotifyFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: AppEvents::NotifyFocus(true); break;
        case SDL_WINDOWEVENT_MINIMIZED: AppEvents::NotifyPause(true); break;
        case SDL_WINDOWEVENT_RESTORED: AppEvents::NotifyPause(false); break;
        default: break;
    }
}

}  // namespace

int EventPump::AddListener(Listener listener) {
    const int id = S().nextId++;
    S().listeners.push_back({id, std::move(listener)});
    return id;
}

void EventPump::RemoveListener(int id) {
    auto& l = S().listeners;
    std::erase_if(l, [id](const Entry& e) { return e.id == id; });
}

void EventPump::Poll() {
    // Without SDL's event subsystem there is no queue to drain.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Dispatch(e);
}

void EventPump::Dispatch(const SDL_Event& event) {
    if (event.type == SDL_QUIT) S().quit = true;
    // With several windows open SDL sends SDL_QUIT only after the last one closes, so a single
    // window's close has to count by itself.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) S().quit = true;
    SdlBackend::HandleWindowEvent(event);
    TranslateLifecycle(event);
    // A listener may add or remove listeners; iterate over ids present at the start.
    auto& l = S().listeners;
    // A listener added during this event waits for the next one; the check against the live size
    // keeps the index valid after removals.
    const size_t n = l.size();
    for (size_t i = 0; i < n && i < l.size(); ++i) {
        // Called through a copy, because a listener that adds or removes listeners can move or
        // destroy the stored function while it is still running.
        Listener fn = l[i].fn;
        fn(event);
    }
}

bool EventPump::QuitRequested() {
    return S().quit;
}
void EventPump::RequestQuit() {
    S().quit = true;
}
void EventPump::ClearQuitRequest() {
    S().quit = false;
}

void PlatformEvents::Poll() { EventPump::Poll(); }
void PlatformEvents::WaitFor(double seconds) { PlatformQueue::WaitFor(seconds); }
void PlatformEvents::Wake() { PlatformQueue::Wake(); }
bool PlatformEvents::QuitRequested() { return EventPump::QuitRequested(); }
void PlatformEvents::RequestQuit() { EventPump::RequestQuit(); }
void PlatformEvents::ClearQuitRequest() { EventPump::ClearQuitRequest(); }
bool PlatformEvents::InjectKey(std::string_view keyName, bool down) { return SdlInput::InjectKey(keyName, down); }

}  // namespace Engine

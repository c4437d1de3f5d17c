#include "platform/backend/sdl/event_pump.h"

#include <vector>

#include "platform/backend/platform_events.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/window_port.h"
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

[[maybe_unused]] const bool registered = ResetList::Add([] {
    S().listeners.clear();
    S().quit = false;
});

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
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Dispatch(e);
}

void EventPump::Dispatch(const SDL_Event& event) {
    if (event.type == SDL_QUIT) S().quit = true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) S().quit = true;
    SdlBackend::HandleWindowEvent(event);
    // A listener may add or remove listeners; iterate over ids present at the start.
    auto& l = S().listeners;
    const size_t n = l.size();
    for (size_t i = 0; i < n && i < l.size(); ++i) {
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
bool PlatformEvents::QuitRequested() { return EventPump::QuitRequested(); }
void PlatformEvents::RequestQuit() { EventPump::RequestQuit(); }
void PlatformEvents::ClearQuitRequest() { EventPump::ClearQuitRequest(); }

}  // namespace Engine

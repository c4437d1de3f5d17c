#pragma once
#include <SDL.h>

namespace Engine::DisplayEvents {

// The display's own reaction to an event (resizes, fullscreen key), before any listener sees it.
void Handle(const SDL_Event& event);

}  // namespace Engine::DisplayEvents

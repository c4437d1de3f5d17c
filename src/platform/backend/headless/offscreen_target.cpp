/*
 * Builds an SDL surface and a software renderer drawing into it, returning null and a reason when
 * either cannot be made.
 */
#include "platform/backend/headless/offscreen_target.h"

namespace Engine {

std::unique_ptr<OffscreenTarget> OffscreenTarget::Create(int width, int height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "the picture size must be positive";
        return nullptr;
    }
    // Owned from here on, so the early returns below run the destructor, which releases only what
    // was made.
    std::unique_ptr<OffscreenTarget> t(new OffscreenTarget());
    // Only the event queue: input layers and tests push events through it even without a window.
    t->eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    t->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!t->surface) {
        error = SDL_GetError();
        return nullptr;
    }
    t->renderer = SDL_CreateSoftwareRenderer(t->surface);
    if (!t->renderer) {
        error = SDL_GetError();
        return nullptr;
    }
    return t;
}

OffscreenTarget::~OffscreenTarget() {
    // The renderer goes first because it draws into the surface.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace Engine

#pragma once
#include <SDL.h>

#include <memory>
#include <string>

namespace Engine {

// A picture in memory with SDL's software renderer drawing into it: frames and screenshots with
// no display, no window and no video driver.
class OffscreenTarget {
public:
    static std::unique_ptr<OffscreenTarget> Create(int width, int height, std::string& error);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    SDL_Renderer* Renderer() const { return renderer; }
    SDL_Surface* Surface() const { return surface; }

private:
    OffscreenTarget() = default;

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool eventsStarted = false;
};

}  // namespace Engine

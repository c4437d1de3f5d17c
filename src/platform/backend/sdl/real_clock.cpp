/*
 * Measures frame time and total time from SDL's performance counter: readings are subtracted as
 * integers, which keeps them exact, and then divided by the ticks per second read at construction.
 */
#include "platform/backend/sdl/real_clock.h"

#include <SDL.h>

namespace Engine {

RealClock::RealClock()
    : start(SDL_GetPerformanceCounter()),
      last(start),
      frequency(static_cast<double>(SDL_GetPerformanceFrequency())) {}

double RealClock::Tick() {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double dt = static_cast<double>(now - last) / frequency;
    last = now;
    return dt;
}

double RealClock::Elapsed() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
}

}  // namespace Engine

#pragma once
#include <chrono>

namespace Engine {

// Wall-clock frame times for the windowed game, from the monotonic clock.
class RealClock {
public:
    RealClock();
    // Seconds since the previous Tick (since construction for the first one).
    double Tick();
    // Seconds since construction.
    double Elapsed() const;

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    Clock::time_point last;
};

}  // namespace Engine

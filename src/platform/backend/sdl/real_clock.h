#pragma once
#include <cstdint>

namespace Engine {

// Wall-clock frame times for the windowed game, from the high-resolution performance counter.
class RealClock {
public:
    RealClock();
    // Seconds since the previous Tick (since construction for the first one).
    double Tick();
    // Seconds since construction.
    double Elapsed() const;

private:
    uint64_t start;
    uint64_t last;
    double frequency;
};

}  // namespace Engine

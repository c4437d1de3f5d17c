#pragma once
#include <cstdint>
#include <random>

namespace Engine {

// The game's random source; seeded from the command line so a run can be replayed.
class Random {
public:
    static void InitState(uint64_t seed);
    static uint64_t Seed() { return seed; }
    // Inclusive of both ends for floats, exclusive of max for ints (the usual engine convention).
    static float Range(float min, float max);
    static int Range(int min, int max);
    static float Value();  // [0, 1]
    static std::mt19937_64& Engine() { return rng; }

private:
    static inline uint64_t seed = 12345;
    static inline std::mt19937_64 rng{12345};
};

}  // namespace Engine

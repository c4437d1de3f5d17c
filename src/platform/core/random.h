#pragma once
#include <cstdint>
#include <random>

namespace Engine {

// The game's random source. A launch seeds it afresh (FreshSeed) so that every run draws its own
// hot list, featured songs and backgrounds; a seed from the command line replays a run.
class Random {
public:
    static void InitState(uint64_t seed);
    // A seed no other launch is likely to get: the clock to the nanosecond, the process id and
    // the system's entropy, mixed, so two launches in the same millisecond still differ.
    static uint64_t FreshSeed();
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

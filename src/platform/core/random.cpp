#include "platform/core/random.h"

#include <unistd.h>

#include <chrono>

#include "platform/core/reset_list.h"

namespace Engine {

void Random::InitState(uint64_t s) {
    seed = s;
    rng.seed(s);
}

namespace {
// splitmix64's finaliser: every input bit reaches every output bit.
uint64_t Mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}
}  // namespace

uint64_t Random::FreshSeed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    uint64_t seed = Mix(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    seed = Mix(seed ^ static_cast<uint64_t>(::getpid()));
    seed = Mix(seed ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    try {
        std::random_device entropy;
        seed = Mix(seed ^ ((static_cast<uint64_t>(entropy()) << 32) | entropy()));
    } catch (const std::exception&) {
        // No entropy source: the clock and the process id still differ between launches.
    }
    // Kept below 2^53 so the seed survives any JSON reader and a double-click copy.
    return seed & ((uint64_t{1} << 53) - 1);
}

float Random::Value() { return std::uniform_real_distribution<float>(0.f, 1.f)(rng); }

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    return min + (max - min) * Value();
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(rng);
}

static const bool registered = ResetList::Add([] { Random::InitState(12345); });

}  // namespace Engine

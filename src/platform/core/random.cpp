#include "platform/core/random.h"

#include "platform/core/reset_list.h"

namespace Engine {

void Random::InitState(uint64_t s) {
    seed = s;
    rng.seed(s);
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

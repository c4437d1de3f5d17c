/*
 * Lets a large flash start or refuses it by comparing real time with the last start it allowed,
 * held in one shared state that Clear and the reset list replace with a fresh one.
 */
#include "play_screen/flash_limiter.h"

#include <algorithm>

#include "data/access.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"

namespace FlashLimiter {
namespace {

struct State {
    // Room for all it keeps, made before any round: a flash allocates nothing.
    State() { started.reserve(kKept); }
    std::vector<double> started;
    double last = -1e9;
};
State& S() {
    static State s;
    return s;
}
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { S() = State{}; });

}  // namespace

bool Allow(float screenShare) {
    if (screenShare < kFullScreenShare) return true;
    State& s = S();
    const double now = Engine::Time::unscaledTime();
    // A refused flash leaves `last` alone, so refusals never lengthen the wait; the 1e-9 absorbs
    // rounding when the gap is met exactly.
    if (Access::ReduceFlashing() && now - s.last < kMinGapSeconds - 1e-9) return false;
    s.last = now;
    if (s.started.size() >= kKept) s.started.erase(s.started.begin());
    s.started.push_back(now);
    return true;
}

const std::vector<double>& Started() { return S().started; }

void Clear() { S() = State{}; }

float FrameShare(float w, float h, float band) {
    if (w <= 0.f || h <= 0.f) return 0.f;
    const float iw = std::max(0.f, w - 2.f * band), ih = std::max(0.f, h - 2.f * band);
    // A band of 10 on 100 × 200 leaves 80 × 180 open: 1 - 14400 / 20000 = 0.28.
    return 1.f - iw * ih / (w * h);
}

}  // namespace FlashLimiter

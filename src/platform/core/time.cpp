/*
 * Advances the shared game and real clocks by one frame's delta and puts them back to their
 * starting values on reset.
 */
#include "platform/core/time.h"

#include <algorithm>

#include "platform/core/reset_list.h"

namespace Engine {

void Time::Advance(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    unscaledDelta = realDelta;
    unscaledNow += realDelta;
    // The cap comes before the scale: with a cap of 1/3 s, a 1 s frame at scale 2 adds 2/3 s.
    delta = std::min(realDelta, static_cast<double>(maxDelta)) * scale;
    now += delta;
    ++frames;
}

void Time::Reset() {
    delta = unscaledDelta = now = unscaledNow = 0;
    frames = 0;
    scale = 1.f;
    maxDelta = 1.f / 3.f;
}

static const bool registered = ResetList::Add([] { Time::Reset(); });

}  // namespace Engine

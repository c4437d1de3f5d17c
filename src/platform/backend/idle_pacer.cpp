#include "platform/backend/idle_pacer.h"

#include <algorithm>

namespace Engine {

double IdlePacer::AfterFrame(bool quiet, double secondsToNextChange) {
    quietFrames = quiet ? quietFrames + 1 : 0;
    if (quietFrames < kQuietFrames) return 0.0;
    return std::clamp(secondsToNextChange, 0.0, kMaxWaitSeconds);
}

double IdlePacer::WhileHidden(double secondsToNextChange) {
    // Shown again, it starts counting still frames afresh.
    quietFrames = 0;
    // Something due at every frame (a routine polling a condition) is served at the hidden pace.
    if (secondsToNextChange <= 0.0) return kHiddenStepSeconds;
    return std::min(secondsToNextChange, kMaxWaitSeconds);
}

}  // namespace Engine

#pragma once
#include <cstdint>

namespace Engine {

// Game time (scaled) and real time, advanced once per frame by the frame loop.
class Time {
public:
    static float deltaTime() { return static_cast<float>(delta); }
    static float unscaledDeltaTime() { return static_cast<float>(unscaledDelta); }
    // The real delta the frame loop gave this frame, exactly (a replay steps with it again).
    static double realDeltaSeconds() { return unscaledDelta; }
    static double time() { return now; }
    static double unscaledTime() { return unscaledNow; }
    static int64_t frameCount() { return frames; }
    static float timeScale() { return scale; }
    static void SetTimeScale(float s) { scale = s < 0 ? 0 : s; }
    // A frame longer than this (a hitch) advances game time by this much only.
    static float maximumDeltaTime() { return maxDelta; }
    static void SetMaximumDeltaTime(float s) { maxDelta = s; }

    // Frame loop only.
    static void Advance(double realDelta);
    static void Reset();

private:
    static inline double delta = 0, unscaledDelta = 0, now = 0, unscaledNow = 0;
    static inline int64_t frames = 0;
    static inline float scale = 1.f;
    // Long enough that a 300 ms hitch is not cut: music keeps playing through it.
    static inline float maxDelta = 1.f / 3.f;
};

}  // namespace Engine

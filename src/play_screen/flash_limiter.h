#pragma once
#include <cstddef>
#include <vector>

// Every flash that lights a quarter of the screen or more (the play field's flash on a hit, the
// red frame of a miss) asks here before it starts. With "Reduce flashing" on, such a flash starts
// at most once every kMinGapSeconds of real time (three a second); the ones in between are left
// out. The start times are kept, so a test can read what was allowed.
namespace FlashLimiter {

constexpr double kMinGapSeconds = 1.0 / 3.0;
// From this share of the screen a flash counts as a full-screen one.
constexpr float kFullScreenShare = 0.25f;

// Whether a flash covering `screenShare` of the screen may start now (real time).
bool Allow(float screenShare);
// Real times of the full-screen flashes started, the newest last (the last kKept).
constexpr size_t kKept = 512;
const std::vector<double>& Started();
void Clear();

// The share of a w × h screen that a frame of `band` units along every edge covers.
float FrameShare(float w, float h, float band);

}  // namespace FlashLimiter

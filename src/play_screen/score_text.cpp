#include "play_screen/score_text.h"

#include <cmath>

#include <fmt/format.h>

std::string FormatScoreText(int score) {
    if (score < 10000) return std::to_string(score);
    // Two separate single-precision steps: the halfway cases (10050 → 100.5) depend on it.
    const float thousands = static_cast<float>(score) / 1000.f;
    const float tenths = thousands * 10.f;
    // nearbyint rounds halves to even under the default rounding mode.
    const float rounded = std::nearbyint(tenths) / 10.f;
    return fmt::format("{}K", rounded);
}

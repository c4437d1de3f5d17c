/*
 * Start records the height each bar was laid out with, and Update rewrites the heights every frame
 * as a fraction of that record, following sine waves on unscaled time.
 */
#include "menus/equalizer_bars.h"

#include <cmath>

#include "platform/core/math.h"
#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"

namespace {
// Paces and phases that never line up, so no two bars move together for long.
constexpr float kPace[] = {1.f, 1.37f, 0.83f, 1.19f, 0.71f};
constexpr float kPhase[] = {0.f, 1.9f, 3.7f, 0.8f, 2.6f};
}  // namespace

void EqualizerBars::Start() {
    fullHeights.clear();
    // A missing bar still gets an entry, so both lists keep the same indexes.
    for (const auto& bar : bars) fullHeights.push_back(bar ? bar->sizeDelta.y : 0.f);
}

void EqualizerBars::Update() {
    const float t = static_cast<float>(Engine::Time::unscaledTime());
    for (size_t i = 0; i < bars.size() && i < fullHeights.size(); ++i) {
        Engine::RectTransform* bar = bars[i].Get();
        if (!bar) continue;
        const size_t k = i % std::size(kPace);
        const float wave = 0.5f + 0.5f * std::sin(t * frequency * kPace[k] * 2.f * Engine::kPi + kPhase[k]);
        // With lowFraction at 0.25, a wave of 0 gives a quarter of the full height, 0.5 gives
        // 0.625 of it and 1 gives all of it.
        bar->sizeDelta.y = fullHeights[i] * (lowFraction + (1.f - lowFraction) * wave);
    }
}

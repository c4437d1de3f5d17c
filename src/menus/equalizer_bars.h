#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace Engine {
class RectTransform;
}  // namespace Engine

// The "now playing" bars of a song entry: each bar bobs between a low and a full height at its
// own pace, so the group reads as a live level meter while the preview plays.
class EqualizerBars : public Engine::Component {
public:
    // Bottom-anchored bars; their full height is what the scene gave them.
    std::vector<Engine::Ref<Engine::RectTransform>> bars;
    float lowFraction = 0.25f;
    // Bobs per second of the first bar; later bars run a little faster or slower.
    float frequency = 2.2f;

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<float> fullHeights;
};

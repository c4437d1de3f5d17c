#pragma once
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/tween/ease.h"

// A pop-up that plays each time its object is activated: it punches in from a smaller scale,
// drifts upwards, holds, fades and then switches its object off. Deactivating and activating it
// again (how the HUD restarts an effect) plays it from the start. Needs a CanvasGroup on the
// same object for the fade.
class HudPop : public Engine::Component {
public:
    float startScale = 0.55f;
    float punchDuration = 0.28f;
    Engine::Ease punchEase = Engine::Ease::OutBack;
    // Canvas units risen over the whole pop.
    float rise = 70.f;
    float hold = 0.25f;
    float fadeDuration = 0.3f;
    Engine::Ease fadeEase = Engine::Ease::InOutCirc;

    float Duration() const { return punchDuration + hold + fadeDuration; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Vector2 basePosition{};
};

#pragma once

namespace Engine {

// Easing curves as pure functions of normalised time t in [0, 1].
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The library's default curve.
constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

}  // namespace Engine

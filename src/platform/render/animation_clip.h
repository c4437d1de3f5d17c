#pragma once
#include "platform/core/math.h"

namespace Engine {

enum class ClipKind {
    // Scale swells by `amount` (0.2 = 20 % larger) and settles back.
    ScalePunch,
    // The renderers of the object and its children mix towards `color` and fade back.
    Flash,
    // The object kicks by `amount` (parent units, along its own axes) and eases back: recoil.
    Recoil,
    // The object jitters by up to `amount` along its own axes, dying away.
    Shake,
    // Scale breathes by `amount` at `frequency` cycles per second, mixing towards `color` by
    // `strength` at each peak; usually looping.
    Pulse,
};

// A short procedural animation the scene gives an Animator under a trigger or bool name.
struct AnimationClip {
    ClipKind kind = ClipKind::ScalePunch;
    float duration = 0.15f;  // seconds; one cycle for a looping clip
    Vector3 amount{};
    Color color = Color::White();
    float strength = 1.f;   // how far a flash or pulse mixes towards color, 0..1
    float frequency = 0.f;  // shakes or pulses per second
    bool loop = false;      // plays until its bool turns false, then ends with its cycle

    static AnimationClip Punch(float amount, float duration) {
        return {ClipKind::ScalePunch, duration, {amount, amount, amount}};
    }
    static AnimationClip Flash(Color color, float duration, float strength = 1.f) {
        AnimationClip c{ClipKind::Flash, duration};
        c.color = color;
        c.strength = strength;
        return c;
    }
    static AnimationClip Recoil(Vector3 offset, float duration) {
        return {ClipKind::Recoil, duration, offset};
    }
    static AnimationClip Shake(Vector3 amplitude, float duration, float frequency = 28.f) {
        AnimationClip c{ClipKind::Shake, duration, amplitude};
        c.frequency = frequency;
        return c;
    }
    static AnimationClip Pulse(float amount, float period, Color color = Color::White(),
                               float strength = 0.f) {
        AnimationClip c{ClipKind::Pulse, period, {amount, amount, amount}, color, strength,
                        1.f / period,    true};
        return c;
    }
};

}  // namespace Engine

#pragma once
#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween_function.h"

namespace Engine {

class Transform;

// Handle to a running value animation; chain the settings right after creating it.
class Tween {
public:
    Tween() = default;
    explicit Tween(uint64_t id) : id(id) {}
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    // true: real time, unaffected by the time scale.
    Tween& SetUpdate(bool realTime);
    Tween& OnComplete(TweenFunction<void()> fn);
    // Stops it; with complete, it jumps to its end value and runs its completion first.
    void Kill(bool complete = false);
    bool IsActive() const;
    uint64_t Id() const { return id; }

private:
    uint64_t id = 0;
};

class TweenManager {
public:
    // apply receives the eased progress in [0, 1] (overshooting for Back and Elastic curves).
    // The tween ends quietly, without its completion, when the target is destroyed.
    static Tween To(const Object& target, float duration, TweenFunction<void(float)> apply);
    // set receives the value between from and to. A template, so that the wrapper holds set
    // itself and stays small enough to be kept without an allocation.
    template <std::invocable<float> F>
    static Tween Float(const Object& target, float from, float to, float duration, F&& set) {
        return To(target, duration,
                  [from, to, set = std::forward<F>(set)](float e) mutable { set(from + (to - from) * e); });
    }
    static Tween DelayedCall(const Object& target, float delay, TweenFunction<void()> fn);
    static void Kill(const Object& target, bool complete = false);
    static int Count();
    static void Tick();
    static void Clear();
};

// The common targets.
namespace Tweens {
Tween Scale(Transform& t, Vector3 to, float duration);
Tween Move(Transform& t, Vector3 worldTo, float duration);
Tween MoveLocal(Transform& t, Vector3 localTo, float duration);
}  // namespace Tweens

}  // namespace Engine

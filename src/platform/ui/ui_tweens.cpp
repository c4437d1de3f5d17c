/*
 * Starts tweens that animate one property of a UI object from its current value to a given one.
 * Each function reads the start value when called and passes the manager the target, a duration
 * and a callback that writes the property.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace Engine::UiTweens {

// The tween manager stops calling back once the target is destroyed, so plain pointers to the
// target are safe inside these callbacks.

Tween Fade(CanvasGroup& group, float to, float duration) {
    CanvasGroup* g = &group;
    return TweenManager::Float(group, group.alpha, to, duration, [g](float a) { g->alpha = a; });
}

Tween Fade(Graphic& graphic, float to, float duration) {
    Graphic* g = &graphic;
    return TweenManager::Float(graphic, graphic.color.a, to, duration, [g](float a) { g->color.a = a; });
}

// Writes all four channels on each step, so a Fade running on the same graphic would compete with
// it for alpha.
Tween ColorTo(Graphic& graphic, Color to, float duration) {
    Graphic* g = &graphic;
    const Color from = graphic.color;
    return TweenManager::To(graphic, duration, [g, from, to](float e) {
        g->color = {Mathf::Lerp(from.r, to.r, e), Mathf::Lerp(from.g, to.g, e), Mathf::Lerp(from.b, to.b, e),
                    Mathf::Lerp(from.a, to.a, e)};
    });
}

Tween AnchorPos(RectTransform& rect, Vector2 to, float duration) {
    RectTransform* r = &rect;
    const Vector2 from = rect.anchoredPosition;
    // e is the progress: moving x from 100 to 300, an e of 0.25 gives 150.
    return TweenManager::To(rect, duration,
                            [r, from, to](float e) { r->anchoredPosition = from + (to - from) * e; });
}

// The rect is the tween's target although the value written lives in its transform.
Tween Scale(RectTransform& rect, Vector3 to, float duration) {
    RectTransform* r = &rect;
    const Vector3 from = rect.transform().localScale;
    return TweenManager::To(rect, duration,
                            [r, from, to](float e) { r->transform().localScale = from + (to - from) * e; });
}

Tween FillAmount(Image& image, float to, float duration) {
    Image* i = &image;
    return TweenManager::Float(image, image.fillAmount, to, duration, [i](float f) { i->fillAmount = f; });
}

}  // namespace Engine::UiTweens

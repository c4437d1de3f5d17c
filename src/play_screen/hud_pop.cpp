/*
 * Runs three tweens side by side on each activation: a punch in scale, a rise, and a delayed fade
 * that ends by deactivating the object. OnEnable first restores the starting state, since an
 * earlier play may have been cut short at any point.
 */
#include "play_screen/hud_pop.h"

#include "platform/core/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

void HudPop::Awake() {
    // Taken once on waking, so repeated plays do not climb further each time.
    basePosition = Engine::RectTransform::Of(gameObject()).anchoredPosition;
}

void HudPop::OnEnable() {
    Engine::TweenManager::Kill(*this);
    Engine::RectTransform& rt = Engine::RectTransform::Of(gameObject());
    Engine::CanvasGroup* group = GetComponent<Engine::CanvasGroup>();
    rt.anchoredPosition = basePosition;
    transform().localScale = Engine::Vector3::One() * startScale;
    if (group) group->alpha = 1.f;

    Engine::Transform& t = transform();
    const float from = startScale;
    Engine::TweenManager::To(*this, punchDuration, [&t, from](float k) {
        const float s = from + (1.f - from) * k;
        t.localScale = {s, s, s};
    }).SetEase(punchEase);
    const Engine::Vector2 base = basePosition;
    const float up = rise;
    Engine::TweenManager::To(*this, Duration(), [&rt, base, up](float k) {
        rt.anchoredPosition = base + Engine::Vector2{0.f, up * k};
    }).SetEase(Engine::Ease::OutCubic);
    Engine::SceneObject* self = &gameObject();
    // With the default times the fade starts at 0.28 + 0.25 = 0.53 s and ends with the rise at
    // 0.83 s. Without a CanvasGroup it changes nothing visible but still switches the object off.
    Engine::TweenManager::To(*this, fadeDuration,
                             [group](float k) {
                                 if (group) group->alpha = 1.f - k;
                             })
        .SetDelay(punchDuration + hold)
        .SetEase(fadeEase)
        .OnComplete([self] { self->SetActive(false); });
}

void HudPop::OnDisable() {
    Engine::TweenManager::Kill(*this);
}

/*
 * Creates the burst's images once as children, then replays them on each activation from a single
 * tween whose progress k sets position, scale and alpha together. Enabling the object kills any
 * earlier tween, refreshes the colours, scatters the sparks anew and starts the run; the end of
 * the run deactivates the object, which leads to OnDisable. Counts, sizes and the starting colours
 * are read while building, so they must be set before that, whereas radius, duration and seed are
 * read at each play.
 */
#include "play_screen/hud_burst.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "data/access.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

void HudBurst::Awake() {
    Build();
}

void HudBurst::Build() {
    // Build may be called early and again from Awake; the flag keeps the second call from adding a
    // duplicate set of children.
    if (built) return;
    built = true;
    // Recolour overwrites ringColor, so the configured colour is kept here to return to when the
    // palette is switched off.
    builtRing = ringColor;
    auto& flashObj = gameObject().CreateChild("Flash");
    Engine::RectTransform::Of(flashObj).Place({0.5f, 0.5f}, {}, {ringSize, ringSize});
    auto& flashImage = flashObj.AddComponent<Engine::Image>();
    flashImage.shape = Engine::ImageShape::Circle;
    flashImage.softness = ringSize * 0.5f;
    flashImage.color = color;
    flashImage.raycastTarget = false;
    flashImage.blendMode = Engine::BlendMode::Additive;
    flash = Engine::Ref<Engine::Image>(flashImage);

    auto& ringObj = gameObject().CreateChild("Ring");
    Engine::RectTransform::Of(ringObj).Place({0.5f, 0.5f}, {}, {ringSize, ringSize});
    auto& ringImage = ringObj.AddComponent<Engine::Image>();
    ringImage.shape = Engine::ImageShape::Circle;
    ringImage.outlineWidth = 14.f;
    ringImage.softness = 6.f;
    ringImage.color = ringColor;
    ringImage.raycastTarget = false;
    ringImage.blendMode = Engine::BlendMode::Additive;
    ring = Engine::Ref<Engine::Image>(ringImage);

    // A negative count would turn into a huge size_t; clamped to 0 it reserves nothing, and the
    // loop below does not run either.
    sparkList.reserve(static_cast<size_t>(std::max(0, sparks)));
    for (int i = 0; i < sparks; ++i) {
        auto& obj = gameObject().CreateChild("Spark");
        Engine::RectTransform::Of(obj).Place({0.5f, 0.5f}, {}, {sparkSize, sparkSize});
        auto& image = obj.AddComponent<Engine::Image>();
        image.shape = Engine::ImageShape::Circle;
        image.softness = sparkSize * 0.3f;
        image.color = color;
        image.raycastTarget = false;
        image.blendMode = Engine::BlendMode::Additive;
        sparkList.push_back({Engine::Ref<Engine::Image>(image), {}, 1.f});
    }
}

void HudBurst::Recolour() {
    if (judgement < 0) return;
    color = Access::Judgement(judgement);
    ringColor = Access::CurrentVision() == Access::Vision::Off ? builtRing : Engine::Color::White();
    // Alpha belongs to the animation, so painting replaces just the red, green and blue.
    const auto paint = [](Engine::Image* image, Engine::Color c) {
        if (image) image->color = {c.r, c.g, c.b, image->color.a};
    };
    paint(flash.Get(), color);
    paint(ring.Get(), ringColor);
    for (const Spark& s : sparkList) paint(s.image.Get(), color);
}

void HudBurst::OnEnable() {
    Engine::TweenManager::Kill(*this);
    Recolour();
    // Each play scatters the sparks a little differently, the same way in every run.
    std::minstd_rand rng(seed * 7919u + ++plays);
    std::uniform_real_distribution<float> jitter(-0.35f, 0.35f), reach(0.6f, 1.f);
    const int n = static_cast<int>(sparkList.size());
    for (int i = 0; i < n; ++i) {
        // Each spark has its own slice of the circle and strays at most 0.35 of a slice from its
        // middle, so neighbours cannot swap places. With 14 sparks a slice is about 25.7 degrees,
        // and spark 0 lands between about 3.9 and 21.9 degrees.
        const float angle =
            (static_cast<float>(i) + 0.5f + jitter(rng)) / static_cast<float>(n) * 2.f * Engine::kPi;
        sparkList[i].direction = {std::cos(angle), std::sin(angle)};
        sparkList[i].distance = radius * reach(rng);
    }
    auto apply = [this](float k) {
        for (const Spark& s : sparkList) {
            Engine::Image* image = s.image.Get();
            if (!image) continue;
            image->rectTransform().anchoredPosition = s.direction * (s.distance * k);
            image->SetAlpha(1.f - k);
            const float scale = 1.f - 0.6f * k;
            image->transform().localScale = {scale, scale, 1.f};
        }
        if (Engine::Image* f = flash.Get()) {
            const float scale = 0.6f + 0.8f * k;
            f->transform().localScale = {scale, scale, 1.f};
            // The flash starts at alpha 0.8 and is gone by k = 0.5, while sparks and ring fade
            // until k = 1.
            f->SetAlpha(std::max(0.f, 1.f - 2.f * k) * 0.8f);
        }
        if (Engine::Image* r = ring.Get()) {
            const float scale = 0.35f + 1.15f * k;
            r->transform().localScale = {scale, scale, 1.f};
            r->SetAlpha((1.f - k) * 0.9f);
        }
    };
    // Puts the images in their starting state at once; otherwise they could still show the end of
    // the previous play until the tween first updates.
    apply(0.f);
    Engine::SceneObject* self = &gameObject();
    Engine::TweenManager::To(*this, duration, apply).SetEase(Engine::Ease::OutCubic).OnComplete([self] {
        self->SetActive(false);
    });
}

void HudBurst::OnDisable() {
    Engine::TweenManager::Kill(*this);
}

#pragma once
#include <vector>

#include "ads/corvo_advertisement.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace Engine {
class RectTransform;
}

// Keeps a screen's content out from under the advertising banner. While a banner shows at the
// edge, the rectangles given here (siblings, children of one parent) shrink together, as one
// picture, towards a line that stays put (the top of the menu's tab bar), until they end below
// the banner. Fixed layouts (the shop's stage, the settings' cards) keep their proportions, so
// nothing overlaps; the change slides in over a short ease instead of jumping when the banner
// arrives a moment after the screen.
class BannerRoom final : public Engine::Component {
public:
    static constexpr float kSlideSeconds = 0.3f;
    // Space between the banner and the content below it.
    static constexpr float kGap = 12.f;

    GameCommon::GameAdvertisment::BannerPosition edge = GameCommon::GameAdvertisment::BannerPosition::TopCenter;
    // Distance of the line that stays put from the parent's other edge (the tab bar's height).
    float fixedLine = 0.f;

    // Each rectangle's layout when it is added is its layout without a banner.
    void Add(Engine::RectTransform& rect);
    // The room kept right now (0 without a banner; the banner's height and the gap with one).
    float Room() const { return room; }
    // The scale the content is drawn at now.
    float Scale() const { return scale; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    struct Held {
        Engine::Ref<Engine::RectTransform> rect;
        Engine::Vector2 position;
    };
    float Target() const;
    void Apply();

    std::vector<Held> held;
    float room = 0.f;
    float scale = 1.f;
    // The slide under way: from one room to another over kSlideSeconds.
    float from = 0.f;
    float to = 0.f;
    float t = 1.f;
    // The parent's size the content was last laid out for.
    Engine::Vector2 laidOutFor{};
};

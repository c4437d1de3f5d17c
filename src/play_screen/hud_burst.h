#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace Engine {
class Image;
}

// A burst of glowing sparks, a flash and an expanding ring, played each time its object is activated
// (the HUD's judgement and star effects); it switches its object off when done. The sparks and
// the ring are children it makes for itself when it wakes.
class HudBurst : public Engine::Component {
public:
    Engine::Color color = Engine::Color::Hex(0x38f6ff);
    Engine::Color ringColor = Engine::Color::Hex(0xff4fd8);
    int sparks = 14;
    // Canvas units.
    float radius = 150.f;
    float sparkSize = 34.f;
    float ringSize = 180.f;
    float duration = 0.55f;
    uint32_t seed = 1;
    // A judgement's burst (0 perfect, 1 great, 2 good) takes its colour from the colour-blind
    // palette at each play, its ring white under a colour-blind palette; -1 keeps the colours.
    int judgement = -1;

    // Makes the sparks, the flash and the ring from the settings above; waking does it when it
    // has not been done. The play scene calls it as it builds the HUD, so that a burst's first
    // play in the middle of a round does not create objects.
    void Build();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Spark {
        Engine::Ref<Engine::Image> image;
        Engine::Vector2 direction;
        float distance = 1.f;
    };
    std::vector<Spark> sparkList;
    Engine::Ref<Engine::Image> ring;
    Engine::Ref<Engine::Image> flash;
    uint32_t plays = 0;
    bool built = false;
    Engine::Color builtRing{};
    void Recolour();
};

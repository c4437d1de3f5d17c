#pragma once
#include <array>

#include "gameplay/round_model.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace Engine {
class Image;
class RectTransform;
class SceneObject;
class Text;
}  // namespace Engine

// The part of a win or lose panel that tells the round's story: the stars earned, filling in one
// by one; how many tiles were perfect, great, good and missed; "New best" when the round set the
// song's best; and a picture of the aim, one bar per slice of the gun's range from left to right,
// with the misses at both edges, so a player sees on which side of the tiles they aim.
class OutcomeSummary : public Engine::Component {
public:
    // The earned look of each star (scaled in when it fills) and its empty socket.
    std::array<Engine::Ref<Engine::SceneObject>, 3> starFill;
    // Perfect, great, good, miss.
    std::array<Engine::Ref<Engine::Text>, 4> countText;
    Engine::Ref<Engine::SceneObject> newBest;
    // One bar per aim bin, left to right; the first and last hold the misses.
    std::array<Engine::Ref<Engine::Image>, RoundModel::kAimBins> aimBar;
    float aimBarHeight = 120.f;
    float aimBarMinHeight = 6.f;
    Engine::Color aimColor = Engine::Color::White();
    Engine::Color missColor = Engine::Color::White();
    // The bars take the hit and edge colours of the colour-blind palette instead of the two above
    // when one is chosen.
    bool usePalette = false;
    Engine::Color emptyColor = Engine::Color::White();
    // The first star fills this long after the panel opens, each next one this much later.
    float firstStarDelay = 0.45f;
    float starInterval = 0.4f;
    float starPunch = 0.35f;

    // Fills the panel from the round that just ended and starts the stars.
    void Show(const RoundModel& round);
    // Stars drawn full at this moment (the fill animation counts once a star reached its size).
    int StarsShown() const;
    int StarsToFill() const { return starsToFill; }

private:
    int starsToFill = 0;
};

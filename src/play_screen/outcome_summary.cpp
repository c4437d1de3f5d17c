/*
 * Turns a finished round into the result panel. Show writes the judgement counts, draws the aim
 * histogram as bars, then starts one delayed tween per earned star. StarsShown reads the stars'
 * live scale rather than a counter, so its answer rises as those tweens run. An unset text, bar or
 * star is skipped and the rest still fills.
 */
#include "play_screen/outcome_summary.h"

#include <algorithm>
#include <string>

#include "audio/audio_manager.h"
#include "data/access.h"
#include "platform/core/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

void OutcomeSummary::Show(const RoundModel& round) {
    const RoundModel::Judgement kinds[4] = {RoundModel::Perfect, RoundModel::Great, RoundModel::Good,
                                            RoundModel::Miss};
    for (size_t k = 0; k < countText.size(); ++k)
        if (Engine::Text* t = countText[k].Get()) t->text = std::to_string(round.Count(kinds[k]));
    if (newBest) newBest->SetActive(round.IsNewBest() && round.Score() > 0);

    const auto& bins = round.AimHistogram();
    const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
    const bool swap = usePalette && Access::CurrentVision() != Access::Vision::Off;
    const Engine::Color hit = swap ? Access::Colour(Access::Meaning::AimHit) : aimColor;
    const Engine::Color edgeColour = swap ? Access::Colour(Access::Meaning::AimEdge) : missColor;
    for (size_t b = 0; b < aimBar.size(); ++b) {
        Engine::Image* bar = aimBar[b].Get();
        if (!bar) continue;
        const int n = bins[b];
        const bool edge = b == 0 || b + 1 == aimBar.size();
        Engine::RectTransform& rt = bar->rectTransform();
        // Bars are relative to the fullest bin. At the default heights, 2 shots beside a fullest
        // bin of 8 give 120 × 2 / 8 = 30 units, while 1 beside 40 gives 3 and is raised to 6.
        rt.sizeDelta.y = n > 0 ? std::max(aimBarMinHeight, aimBarHeight * static_cast<float>(n) / most)
                               : aimBarMinHeight;
        bar->color = n == 0 ? emptyColor : edge ? edgeColour : hit;
    }

    starsToFill = std::clamp(round.Stars(), 0, 3);
    for (int i = 0; i < 3; ++i) {
        Engine::SceneObject* star = starFill[static_cast<size_t>(i)].Get();
        if (!star) continue;
        // An earlier tween would keep writing the scale reset below, so it ends first.
        Engine::TweenManager::Kill(*star);
        star->transform().localScale = Engine::Vector3::Zero();
        star->SetActive(i < starsToFill);
        if (i >= starsToFill) continue;
        Engine::Transform& t = star->transform();
        // With the default timing the stars start at 0.45, 0.85 and 1.25 s.
        Engine::TweenManager::To(*star, starPunch,
                                 [&t](float k) {
                                     t.localScale = {k, k, k};
                                 })
            .SetDelay(firstStarDelay + starInterval * static_cast<float>(i))
            .SetEase(Engine::Ease::OutBack)
            .OnComplete([&t] {
                t.localScale = Engine::Vector3::One();
                if (AudioManager* audio = AudioManager::Instance()) audio->SoundPlayOneShot(AudioManager::kClick);
            });
    }
}

// OutBack swells past full size before settling, so a star can count shortly before its tween
// completes.
int OutcomeSummary::StarsShown() const {
    int shown = 0;
    for (const auto& star : starFill)
        if (star && star->activeInHierarchy() && star->transform().localScale.x >= 0.999f) ++shown;
    return shown;
}

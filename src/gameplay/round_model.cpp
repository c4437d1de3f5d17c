#include "gameplay/round_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

void RoundModel::SelectMode(float modeSpeed, int lives_) {
    speed = modeSpeed;
    keptSpeed = modeSpeed;
    maxLives = lives_;
}

void RoundModel::Begin(float length) {
    lives = maxLives;
    missGrace = false;
    halt = Halt::None;
    haltUnderPause = Halt::None;
    score = 0;
    combo = 0;
    bestCombo = 0;
    coins = 0;
    counts = {};
    aim = {};
    progress = 0.f;
    songLength = length;
    stars = 0;
    outcome = Outcome::None;
    newBest = false;
}

bool RoundModel::CountMiss() {
    if (missGrace) return false;
    lives -= 1;
    combo = 0;
    return true;
}

void RoundModel::Revive() {
    lives = 1;
    // The lane stays stopped until the hand button; a pause on top of the offer (not possible
    // from the screen, but from a key) resumes to the same wait.
    if (halt == Halt::Paused)
        haltUnderPause = Halt::WaitingHand;
    else
        Stop(Halt::WaitingHand);
}

void RoundModel::Stop(Halt why) {
    // Stopping a lane that already stands keeps the speed saved first; saving its 0 would leave
    // the lane stopped for good.
    if (speed > 0.f) keptSpeed = speed;
    speed = 0.f;
    if (why == Halt::Paused) {
        if (halt != Halt::Paused) haltUnderPause = halt;
    } else if (halt == Halt::Paused) {
        haltUnderPause = why;
        return;
    }
    halt = why;
}

void RoundModel::Resume() {
    if (halt == Halt::Paused && haltUnderPause != Halt::None) {
        halt = std::exchange(haltUnderPause, Halt::None);
        return;
    }
    halt = Halt::None;
    haltUnderPause = Halt::None;
    speed = keptSpeed;
}

bool RoundModel::CanPause() const {
    return outcome == Outcome::None && halt != Halt::NearDeath && halt != Halt::Paused;
}

void RoundModel::SetRunningSpeed(float value) {
    if (speed > 0.f || halt == Halt::None)
        speed = value;
    else
        keptSpeed = value;
}

int RoundModel::AimBin(float a) {
    if (std::isnan(a)) return kAimBins / 2;
    if (a < -1.f) return 0;
    if (a > 1.f) return kAimBins - 1;
    constexpr int inRange = kAimBins - 2;
    const float t = (a + 1.f) * 0.5f;  // 0 .. 1 across the range
    return 1 + std::clamp(static_cast<int>(t * inRange), 0, inRange - 1);
}

void RoundModel::Shoot(int judgement) {
    if (judgement >= 0 && judgement < 3) {
        score += points[static_cast<size_t>(judgement)];
        counts[static_cast<size_t>(judgement)] += 1;
    }
    // A judgement outside the three still raises the combo, as every shot does.
    combo += 1;
    bestCombo = std::max(bestCombo, combo);
}

int RoundModel::Progress(float value) {
    progress = std::min(value, songLength > 0.f ? songLength : value);
    const int band = StarBand(progress, songLength);
    if (band == 0) return 0;
    const int reached = stars <= band - 1 ? band : 0;
    stars = band;
    return reached;
}

void RoundModel::End(Outcome how, bool best) {
    outcome = how;
    newBest = best;
    speed = 0.f;
}

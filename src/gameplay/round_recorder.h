#pragma once
#include <vector>

#include "foundation/event_param.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

class GameController;

// Watches a round from the event bus and the music: judgements, misses, the outcome, every
// speed-up of an endless round with the music's pitch, and how much of the song was heard.
class RoundRecorder : public Engine::Component {
public:
    enum class Outcome { None, Win, Lose };
    struct SpeedStep {
        float speed = 0.f;
        float pitch = 0.f;      // the chart player's
        float heardPitch = 0.f;  // the music source's
    };

    int perfect = 0;
    int great = 0;
    int good = 0;
    int miss = 0;
    int coinsHit = 0;
    int coinsMissed = 0;
    Outcome outcome = Outcome::None;
    std::vector<SpeedStep> speedUps;
    // Seconds of song heard, across endless passes.
    double songSeconds = 0.0;
    long framesPlayed = 0;

    Engine::Ref<GameController> gameController;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void OnPlayerShoot(Observer::EventParam param);
    void OnPlayerMiss(Observer::EventParam);
    void OnPlayerHitCoin(Observer::EventParam param);
    void OnPlayerWin(Observer::EventParam);
    void OnPlayerLose(Observer::EventParam);

    float lastHeard = -1.f;
};

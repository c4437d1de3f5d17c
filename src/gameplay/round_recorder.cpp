/*
 * Tallies a round from two sources: events and the music's playback position. Start subscribes the
 * handlers, which update counters, the outcome or the list of speed-ups as events arrive.
 * LateUpdate adds up the song time heard, carrying the last position from frame to frame in
 * `lastHeard`.
 */
#include "gameplay/round_recorder.h"

#include "foundation/event_dispatcher_extension.h"
#include "gameplay/game_controller.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

using Observer::EventDispatcherExtension;
using Observer::EventID;

void RoundRecorder::Start() {
    if (!gameController) gameController = GameController::Instance();
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerShoot, {this, &RoundRecorder::OnPlayerShoot});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerMiss, {this, &RoundRecorder::OnPlayerMiss});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerHitCoin,
                                               {this, &RoundRecorder::OnPlayerHitCoin});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerWin, {this, &RoundRecorder::OnPlayerWin});
    EventDispatcherExtension::RegisterListener(*this, EventID::OnPlayerLose, {this, &RoundRecorder::OnPlayerLose});
}

void RoundRecorder::OnPlayerShoot(Observer::EventParam param) {
    switch (param.AsInt()) {
        case 0: ++perfect; break;
        case 1: ++great; break;
        case 2: ++good; break;
        default: break;
    }
}

void RoundRecorder::OnPlayerMiss(Observer::EventParam) { ++miss; }

// The parameter is read only outside endless rounds, where true counts a hit coin and false a
// missed one.
void RoundRecorder::OnPlayerHitCoin(Observer::EventParam param) {
    // In an endless round only loop markers post this, right after the speed-up they bring.
    if (gameController && gameController->IsLoop()) {
        const Engine::AudioSource* music = gameController->MusicSource();
        // A heard pitch of 0 here can mean that there was no music source to ask.
        speedUps.push_back({gameController->speed, gameController->pitch, music ? music->pitch() : 0.f});
        return;
    }
    if (param.AsBool())
        ++coinsHit;
    else
        ++coinsMissed;
}

void RoundRecorder::OnPlayerWin(Observer::EventParam) { outcome = Outcome::Win; }
void RoundRecorder::OnPlayerLose(Observer::EventParam) { outcome = Outcome::Lose; }

void RoundRecorder::LateUpdate() {
    if (!gameController || !gameController->isPlaying) return;
    ++framesPlayed;
    if (const Engine::AudioSource* music = gameController->MusicSource()) {
        const float heard = music->time();
        // The initial -1 marks that no position has been sampled yet, so the first sample only
        // sets the starting point.
        if (lastHeard >= 0.f) {
            // A position that went back counts as a wrap only in an endless round: with a 120 s
            // clip, going from 119.5 to 0.25 adds 0.75 s. Otherwise the jump adds nothing and
            // counting goes on from the new position.
            if (heard >= lastHeard)
                songSeconds += heard - lastHeard;
            else if (gameController->IsLoop() && music->clip())
                songSeconds += music->clip()->length() - lastHeard + heard;  // the song wrapped
        }
        lastHeard = heard;
    }
}

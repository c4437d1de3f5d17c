#pragma once
#include <functional>
#include <memory>

#include "data/replay_file.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/input/input.h"

class GameController;

// The play scene's tape, made first in the scene so it sees the scene's first frame. With no
// replay to play it records: the seed it gives the random source, the settings in play, the
// real duration of every frame and every input event the frames take in, until the round is
// won, lost or left; then the replay is kept in the data folder. With a replay armed it is the
// playback's anchor instead: it seeds the random source and applies the replay's settings at
// the same moment the recording did, and the frame loop feeds the tape's frames from the next
// frame on (ReplayPlayback).
class ReplayTape : public Engine::Component, public Engine::InputRecorder {
public:
    Engine::Ref<GameController> gameController;

    // The round of the current tape was left (quit) with or without a new best; the chart player
    // tells it, as nothing on the bus does.
    static void RoundLeft(bool newBest);
    bool Recording() const { return recording; }
    const Replay& Tape() const { return tape; }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnInputEvent(const Engine::InputEvent& event) override;
    void Finish(Replay::Ending ending, bool newBest);

    Replay tape;
    int generation = 0;
    double origin = 0.0;
    bool recording = false;
    bool finished = false;
    bool playing = false;
};

// Playing a replay through the real frame loop and input queue.
class ReplayPlayback {
public:
    // Plays `replay` in the next play scene that opens (the caller opens it); true when armed.
    static void Arm(std::shared_ptr<const Replay> replay);
    // A replay is armed or playing: rounds pay nothing and store nothing meanwhile.
    static bool Active();
    // The tape feeds the frames now.
    static bool Driving();
    // Every frame of the tape has been fed.
    static bool Done();
    // Ends the playback at once (the scene goes on with no input).
    static void Stop();
    static std::shared_ptr<const Replay> Current();

    // One pass of a frame loop while Driving: steps the world with the tape's frames. Unpaced
    // (headless) it runs one frame per call. Paced (a window) it runs as many of the tape's
    // frames as the real time since the last call covers, at least one, waiting through `wait`
    // when the tape is ahead of the clock, so the round plays at its own pace at any display
    // rate; `step(dt, drawn)` runs one frame and draws it when drawn is true (only the last).
    static void Run(double realDelta, bool paced, const std::function<void(double dt, bool drawn)>& step,
                    const std::function<void(double seconds)>& wait = {});
    // A fixed-step frame for headless loops: the tape's next frame while Driving, else `dt`.
    static void StepHeadless(double dt);

    // Internal: the tape of the opening scene takes over the armed replay.
    static std::shared_ptr<const Replay> TakeArmed(double origin);
    // Internal: the tape of playback `generation` is gone; a newer playback is left alone.
    static void Release(int generation);
    static int Generation();
};

#pragma once

#include <string>

#include "synth/dsp.h"

namespace Sfx {

// The calibration beat: a kick and a tick on every beat, first beat accented.
struct BeatClip {
    double bpm = 120.0;
    int beats = 8;
    double firstBeat = 0.0104166;  // seconds; the calibration tiles start here
    double Length() const { return beats * 60.0 / bpm; }
    double Period() const { return 60.0 / bpm; }
};

Synth::StereoBuffer Click();
Synth::StereoBuffer Coin();
Synth::StereoBuffer Win();
Synth::StereoBuffer Lose();
Synth::StereoBuffer Beat(const BeatClip& clip);

// Gun shots by sound name (blaster, laser, plasma, shotgun, railgun, cannon)
// and draw sounds by look (pistol, smg, blaster, shotgun, rifle, cannon).
// Throws std::runtime_error for an unknown name.
Synth::StereoBuffer GunShot(const std::string& sound);
Synth::StereoBuffer GunDraw(const std::string& look);

// Peak-normalises to the given level in dBFS.
void Normalise(Synth::StereoBuffer& buffer, double peakDb);

}  // namespace Sfx

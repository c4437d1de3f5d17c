#pragma once

#include <string>
#include <vector>

#include "synth/dsp.h"

// Acoustic instruments: General MIDI programs of a sampled soundfont played by FluidSynth from
// the same note events as the synthesised voices.
namespace Synth {

struct FluidNote {
    double time = 0.0;    // seconds
    double length = 0.25;  // seconds until the key is released
    int midi = 60;
    double velocity = 1.0;  // 0..1
};

struct FluidTrack {
    int program = 0;     // General MIDI program, 0-based
    bool drums = false;  // the percussion channel: midi numbers are drum keys
    double pan = 0.0;    // -1 .. 1
    std::vector<FluidNote> notes;
    StereoBuffer out;  // filled by RenderFluid
};

// Renders every track (at most 15) into its own buffer of `frames` frames at kSampleRate, dry.
// Returns false with a reason when the soundfont or the synthesiser cannot be set up.
bool RenderFluid(std::vector<FluidTrack>& tracks, size_t frames, std::string& error);

}  // namespace Synth

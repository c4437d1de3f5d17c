#pragma once

#include <cstdint>
#include <vector>

#include "synth/dsp.h"

namespace Synth {

using Mono = std::vector<float>;

struct KickParams {
    double startHz = 160.0, endHz = 48.0;
    double pitchDecay = 0.045;  // seconds
    double ampDecay = 0.38;
    double click = 0.5;
    double drive = 0.4;
    double tone = 9000.0;  // low-pass on the result
};

struct SnareParams {
    double toneHz = 185.0;
    double toneDecay = 0.09;
    double noiseDecay = 0.18;
    double noiseHp = 1800.0;
    double noiseLevel = 0.8;
    double toneLevel = 0.6;
    double tone = 11000.0;
};

struct ClapParams {
    double centre = 1300.0;
    double decay = 0.16;
    int bursts = 4;
    double spacing = 0.009;
};

struct HatParams {
    double decay = 0.045;
    double hp = 7500.0;
    double metal = 0.5;  // square-bank partials against plain noise
};

// One-shot drum sounds, rendered once per song and placed at every hit.
Mono Kick(const KickParams& p, uint32_t seed);
Mono Snare(const SnareParams& p, uint32_t seed);
Mono Clap(const ClapParams& p, uint32_t seed);
Mono Hat(const HatParams& p, uint32_t seed);
Mono Cymbal(double decay, uint32_t seed);
Mono Shaker(uint32_t seed);
Mono Rim(double hz, uint32_t seed);
Mono Tom(double hz, double decay, uint32_t seed);
// Rising filtered noise of the given length, for builds.
Mono Riser(double seconds, uint32_t seed);

void Place(const Mono& sample, double time, double gain, double pan, StereoBuffer& out);

}  // namespace Synth

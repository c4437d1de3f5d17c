#pragma once

#include "songgen/song_plan.h"
#include "songgen/style.h"
#include "synth/dsp.h"

namespace Songs {

struct TrackLevels {
    double lead = 0, bass = 0, chords = 0, pad = 0, arp = 0, drums = 0;  // RMS in dBFS before mastering
};

// Synthesises the whole plan into an unmastered stereo mix of exactly
// `frames` frames.
Synth::StereoBuffer RenderSong(const SongPlan& plan, const Style& style, uint64_t seed, size_t frames,
                               TrackLevels* levels = nullptr);

}  // namespace Songs

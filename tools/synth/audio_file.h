#pragma once

#include <string>

#include "synth/dsp.h"

namespace Synth {

enum class WavFormat { Pcm16, Float32 };

bool WriteOgg(const std::string& path, const StereoBuffer& buffer, double quality);
bool WriteWav(const std::string& path, const StereoBuffer& buffer, WavFormat format);
// Reads any file libsndfile knows; mono files come back on both channels.
bool ReadAudio(const std::string& path, StereoBuffer& buffer, int& sampleRate);

}  // namespace Synth

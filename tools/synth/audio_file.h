#pragma once

#include <cstdint>
#include <string>

#include "synth/dsp.h"

namespace Synth {

enum class WavFormat { Pcm16, Float32 };

// The stream serial number is fixed, so the same audio always gives the same bytes.
bool WriteOgg(const std::string& path, const StereoBuffer& buffer, double quality, uint32_t serial);
bool WriteWav(const std::string& path, const StereoBuffer& buffer, WavFormat format);
// Reads any file libsndfile knows; mono files come back on both channels.
bool ReadAudio(const std::string& path, StereoBuffer& buffer, int& sampleRate);

}  // namespace Synth

#pragma once

#include <cstddef>
#include <vector>

// Note attacks as aubio hears them, with aubio's own default onset method and settings (the same
// as its `aubioonset` tool), so a check against it measures the music, not a detector of ours.
namespace AudioAnalysis {

// Attack times in seconds, ascending, of a mono signal.
std::vector<double> DetectOnsets(const float* mono, size_t samples, int sampleRate);

// Fraction of `times` (ascending) that have an onset within `tolerance` seconds.
double MatchedFraction(const std::vector<double>& times, const std::vector<double>& onsets, double tolerance);

}  // namespace AudioAnalysis

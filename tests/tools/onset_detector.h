#pragma once

#include <vector>

namespace ContentTest {

// Finds note attacks in a mono signal: the energy of the pre-emphasised
// signal in a 5 ms window jumps well above its level of the previous 16 ms.
// Returns attack times in seconds, in ascending order.
std::vector<double> DetectOnsets(const std::vector<float>& mono, int sampleRate);

// Fraction of the given times that have an onset within `tolerance` seconds.
double MatchedFraction(const std::vector<double>& times, const std::vector<double>& onsets, double tolerance);

}  // namespace ContentTest

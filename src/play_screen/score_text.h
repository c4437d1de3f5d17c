#pragma once
#include <string>

// The score as the HUD shows it: plain up to 9999, then thousands with one decimal and a "K"
// (12345 → "12.3K"). The tenth is rounded in single precision with halves going to the even
// neighbour, so 10050 shows "10K" and 10150 "10.2K".
std::string FormatScoreText(int score);

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a cover is drawn from: the sound's colour, its pace and the shape of its loudness.
struct CoverTraits {
    float bandShare[3] = {0.33f, 0.34f, 0.33f};  // low, mid, high energy shares
    float bpm = 120;
    float tilesPerSecond = 2;
    std::vector<float> contour;  // loudness over the song, 0..1, around the ring
    std::string hash;            // varies the details, so two similar songs still differ
};

// Loudness over the song in kCoverContour steps, 0..1, from an energy curve in dB.
constexpr int kCoverContour = 96;
std::vector<float> CoverContour(const std::vector<float>& energyDb);

// A square RGBA picture: a gradient in the sound's colours, the song's loudness drawn as a ring,
// and a figure whose points follow the tempo (rings when slow, petals at a walk, a star when fast).
std::vector<uint8_t> DrawMusicCover(const CoverTraits& traits, int size);

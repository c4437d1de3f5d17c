#pragma once

#include <vector>

#include "songgen/song_plan.h"

namespace Songs {

// A song's tile chart in the catalog's units: milliseconds of the song.
struct Chart {
    int noteLength = 0;
    std::vector<int> note;
    std::vector<float> noteStart, noteEnd, lengthOfNote, spawnPosition;
    std::vector<int> typeSpawn;

    size_t Size() const { return note.size(); }
};

// Long-tile kinds by how long the note is held, in seconds: kind k (1..4)
// holds at least kLongTileBands[k - 1].
inline constexpr double kLongTileBands[4] = {0.55, 0.8, 1.1, 1.5};
inline constexpr double kLongTileMinBeats = 1.0;
inline constexpr double kFirstTileSeconds = 2.0;
inline constexpr double kMinTileGapSeconds = 0.22;

// One tile per lead note: the tile's time is the note's attack, its side
// follows the melody's pitch and its kind follows how long the note is held.
Chart MakeChart(const SongPlan& plan, int lengthMs);

}  // namespace Songs

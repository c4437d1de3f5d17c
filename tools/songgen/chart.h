#pragma once

#include <string>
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

// What a difficulty level asks of a chart (assets/content/levels.json).
struct LevelBand {
    int level = 1;
    int price = 0;
    double minTilesPerSecond = 1.0, maxTilesPerSecond = 1.5;
    // The shortest gap between two tiles lies within [gapFloorMs, gapCeilingMs].
    double gapFloorMs = 400, gapCeilingMs = 650;
    // The largest sideways move within 300 ms, in lane positions (-1 .. 1).
    double minMove = 0.0, maxMove = 0.6;
};

// Reads the bands of levels 1 to 10; throws std::runtime_error naming the fault.
std::vector<LevelBand> LoadLevelBands(const std::string& path);

struct ChartMetrics {
    double tilesPerSecond = 0, shortestGapMs = 0, largestMove300 = 0, firstTileSeconds = 0;
};

// Measures a chart the way its band is stated. The finger is taken to glide at a steady speed
// from each tile to the next; the move within 300 ms is the farthest it goes in any 300 ms that
// ends or starts on a tile.
ChartMetrics MeasureChart(const Chart& chart, double seconds);

// Long-tile kinds by how long the note is held, in seconds: kind k (1..4)
// holds at least kLongTileBands[k - 1].
inline constexpr double kLongTileBands[4] = {0.55, 0.8, 1.1, 1.5};
inline constexpr double kLongTileMinBeats = 1.0;
inline constexpr double kFirstTileSeconds = 2.0;

// Tiles on what the player hears: the lead's notes first, then the drums' and the bass's
// attacks, as many as the level asks for, spread over the song by the energy of each section
// (choruses busiest, breaks sparse). Sideways places follow the melody's pitch, bounded by the
// level's largest move; higher levels throw the aim across the lane at the phrase starts.
// `heard` holds the attacks an onset detector finds in the finished song; a candidate that is
// not among them (a note masked by another part, a soft swell) carries no tile. Null takes every
// candidate.
Chart MakeChart(const SongPlan& plan, int lengthMs, const LevelBand& band, const std::vector<double>* heard = nullptr);

// How close (seconds) a candidate must be to a heard attack to carry a tile.
inline constexpr double kHeardTolerance = 0.010;

}  // namespace Songs

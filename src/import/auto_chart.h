#pragma once
#include <string>
#include <vector>

#include "platform/audio/music_analysis.h"

class SongInfo;

// How hard an imported song's chart is. Easier charts are subsets of the hard one.
enum class ChartLevel { Easy = 0, Medium = 1, Hard = 2 };

const char* ChartLevelName(ChartLevel level);
// "easy", "medium" or "hard"; false for anything else.
bool ParseChartLevel(const std::string& text, ChartLevel& level);

struct AutoTile {
    double time = 0;      // seconds of the audio
    float position = 0;   // sideways, in the catalog's units (-1..1 is within reach)
    double length = 0;    // seconds the tile is held; 0 for a single tile
    int kind = 0;         // 0 single, 1..4 long tiles by length
};

struct AutoChart {
    float bpm = 0;
    double seconds = 0;
    std::vector<AutoTile> tiles;
};

// The rules every chart keeps, the built-in ones included.
struct AutoChartRules {
    double firstTileSeconds = 2.0;
    // Shortest gap between two tiles, at the quietest and the loudest parts of the song, per level.
    double quietGap[3] = {0.80, 0.50, 0.34};
    double loudGap[3] = {0.45, 0.30, 0.20};
    // An attack with no pitch (a drum) becomes a tile only this far from any other.
    double fillGap = 0.6;
    // A finger crosses the lane (2 units) in about 0.8 s at the most.
    double maxSideSpeed = 2.4;
    double edge = 0.95;
    // Long-tile kinds by the seconds a note is held, as in the built-in charts.
    double longBands[4] = {0.55, 0.8, 1.1, 1.5};
    // Tiles this far from the end are not placed, so the last one is never cut by the coin run.
    double tailSeconds = 0.5;
};

// The chart of one level from a finished analysis.
AutoChart MakeAutoChart(const Engine::MusicAnalysis& analysis, ChartLevel level, const AutoChartRules& rules = {});

// Writes the chart into a song record in the catalog's units (milliseconds of the song).
void ApplyAutoChart(const AutoChart& chart, SongInfo& song);

// {"bpm": B, "tiles": [{"time": S, "position": P, "length": L}, ...]}
std::string AutoChartJson(const AutoChart& chart);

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
    double shortestGap = 0;  // seconds every two tiles of this chart keep at the least
    std::vector<AutoTile> tiles;
};

// The rules every chart keeps, the built-in ones included.
struct AutoChartRules {
    double firstTileSeconds = 2.0;
    // The hard chart is as busy as a built-in chart of the same tempo: tiles per second from
    // hardSlowRate at slowBpm and below, rising in a line to hardFastRate at fastBpm.
    double slowBpm = 110, fastBpm = 172;
    double hardSlowRate = 1.35, hardFastRate = 3.93, hardMaxRate = 4.2;
    // Shortest gap (s) by tiles per second, as the game's levels pair them (levels.json).
    static constexpr int kGapSteps = 10;
    double gapRate[kGapSteps] = {1.22, 1.5, 1.7, 1.9, 2.2, 2.6, 2.9, 3.3, 3.6, 3.95};
    double gapFloor[kGapSteps] = {0.400, 0.365, 0.325, 0.295, 0.265, 0.230, 0.215, 0.195, 0.170, 0.150};
    // The shortest gap is then the nearest whole number of sixteenths of the song's beat, less
    // what a detected attack wanders off the grid (s), so a run the music plays on its grid is
    // either allowed or not, never cut by a few milliseconds.
    double gridJitter = 0.005;
    // The easier levels keep this share of the hard chart's tiles, and at least this gap.
    double levelShare[3] = {0.5, 0.72, 1.0};
    double levelMinGap[3] = {0.42, 0.30, 0.0};
    // Grid weights, as a chart-maker ranks the places of a bar: downbeat, beat, eighth, sixteenth.
    double gridWeight[4] = {1.0, 0.8, 0.6, 0.45};
    // An attack is the melody's as far as it makes a new pitch stand out of the mix: not at all
    // when no salient pitch after it rises more than melodyRiseDb[0] over the moment before,
    // fully from melodyRiseDb[1].
    double melodyRiseDb[2] = {8.0, 16.0};
    // A struck or blown note brightens the sound as it starts; a pad swelling into a new chord
    // does not. The melody weight is full from this treble lift (dB) and none without any.
    double melodyBrightDb = 3.0;
    // How an attack ranks: the melody's above all, then its place in the bar (times the grid
    // weight), then its strength (up to 3 for three times the typical attack of the
    // strengthWindow seconds either side), then how loud the section around it is (0 quiet .. 1
    // loud), so louder sections get more tiles.
    double melodyRank = 10, gridRank = 5, loudnessRank = 2;
    double strengthWindow = 8.0;
    // The song's louder half (by its level over two seconds) is at least this many times as
    // busy as its quieter half: where it is not, the quieter half gives up its lowest-ranked
    // tiles. (A share held in the quiet parts whatever the loud parts could take starved the
    // verses of songs whose choruses run out of attacks.)
    double louderHalfBusier = 1.3;
    // A finger crosses the lane (2 units) in about 0.8 s at the most.
    double maxSideSpeed = 2.4;
    double edge = 0.95;
    // Long-tile kinds by the seconds a note is held, as in the built-in charts.
    double longBands[4] = {0.55, 0.8, 1.1, 1.5};
    // Tiles this far from the end are not placed, so the last one is never cut by the coin run.
    double tailSeconds = 1.0;
};

// Tiles per second of the hard chart, and its shortest gap, for a song of this tempo.
double HardTileRate(float bpm, const AutoChartRules& rules = {});
double ShortestGapFor(double tilesPerSecond, const AutoChartRules& rules = {});

// A steady beat grid fitted to the attacks: the beat's length, where one beat falls (seconds),
// and which beat of four starts a bar.
struct BeatGrid {
    double period = 0.5;
    double phase = 0;
    int downbeat = 0;
    // 0 downbeat, 1 beat, 2 eighth, 3 sixteenth.
    int PlaceOf(double t) const;
};
BeatGrid FitBeatGrid(const Engine::MusicAnalysis& analysis);

// The chart of one level from a finished analysis.
AutoChart MakeAutoChart(const Engine::MusicAnalysis& analysis, ChartLevel level, const AutoChartRules& rules = {});

// Writes the chart into a song record in the catalog's units (milliseconds of the song).
void ApplyAutoChart(const AutoChart& chart, SongInfo& song);

// {"bpm": B, "tiles": [{"time": S, "position": P, "length": L}, ...]}
std::string AutoChartJson(const AutoChart& chart);

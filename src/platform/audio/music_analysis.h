#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

// Why a file cannot become a song. None means the analysis holds a playable song.
enum class AnalysisProblem { None, NotAudio, Truncated, TooShort, TooLong, Silent, Cancelled };

// One attack found in the music, with what the analysis heard around it.
struct MusicOnset {
    double time = 0;             // seconds of the audio
    float strength = 0;          // the onset detector's descriptor at the attack
    float midi = 0;              // pitch at the attack, 0 when no pitch was heard
    float pitchConfidence = 0;   // 0..1
    double sustain = 0;          // seconds the pitch holds after the attack
    // The attack starts a note: its pitch is new (none, or another, was heard just before it),
    // rather than a drum hit under a note that goes on.
    bool startsNote = false;
    float loudnessDb = -120.f;   // short-term level around the attack
    // How far the attack lifts the bass (below 250 Hz), the middle and the treble (above 4 kHz).
    float riseDb[3] = {0, 0, 0};
    // How far a pitch that stands out just after the attack (by harmonic salience) rises over
    // that pitch just before it: a new melody note rises far, a drum hit or a chord that goes on
    // hardly at all.
    float pitchRiseDb = 0;
};

struct MusicAnalysis {
    AnalysisProblem problem = AnalysisProblem::None;
    std::string error;  // one line for the player and the log when problem is not None

    std::string title, artist;  // from the file's tags; empty when it has none
    double seconds = 0;
    int sampleRate = 0;
    int channels = 0;
    float bpm = 0;
    std::vector<double> beats;
    std::vector<MusicOnset> onsets;
    // Level in dBFS per block of kEnergyBlockSeconds, for the chart's sense of louder sections.
    std::vector<float> energyDb;
    double integratedLufs = -120;
    double samplePeakDb = -120;
    // Share of the energy below 250 Hz, between 250 Hz and 4 kHz, and above: the music's colour.
    float bandShare[3] = {0, 0, 0};
    // What the player applies to reach the game's loudness, never written into the file.
    float gainDb = 0;

    static constexpr double kEnergyBlockSeconds = 0.1;
    bool ok() const { return problem == AnalysisProblem::None; }
};

struct MusicAnalysisSettings {
    double minSeconds = 30;
    double maxSeconds = 20 * 60;
    double targetLufs = -14;
    double maxPeakDb = -1;  // the gain never lifts a peak above this
    double silentBelowLufs = -60;
};

// Progress from 0 to 1; called from the analysing thread.
using AnalysisProgress = std::function<void(float)>;

// Decodes and analyses one audio file: loudness (EBU R128), onsets, beats and tempo, pitch.
// Runs on the calling thread; cancel (when given) is polled between blocks.
MusicAnalysis AnalyseMusic(const std::filesystem::path& file, const MusicAnalysisSettings& settings = {},
                           const std::atomic<bool>* cancel = nullptr, const AnalysisProgress& progress = {});

// The file names libsndfile can read that an import looks at.
bool LooksLikeAudioFile(const std::filesystem::path& file);

// A 64-bit FNV-1a hash of a file's bytes, as 16 hex digits; empty when it cannot be read.
std::string HashFileContent(const std::filesystem::path& file);

const char* AnalysisProblemName(AnalysisProblem p);

}  // namespace Engine

#pragma once
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

// Small songs written as audio files for the importer: a plucked melody on a known rhythm over
// a quiet pad, so the truth (every note's start and pitch) is known to the test.
namespace MusicFixture {

struct Note {
    double time;
    int midi;
    double held;
};

inline std::vector<Note> Melody(double seconds, double bpm = 120, double firstBeat = 1.0) {
    std::vector<Note> notes;
    const double beat = 60.0 / bpm;
    static const int tune[] = {64, 67, 69, 67, 72, 71, 69, 67, 64, 62, 64, 60};
    // Every fourth bar is loud and busy (a chorus): eighths instead of quarters.
    int k = 0;
    for (double t = firstBeat; t < seconds - 1.0; ++k) {
        const bool chorus = static_cast<int>(t / (8 * beat)) % 2 == 1;
        const double step = chorus ? beat / 2 : beat;
        const bool hold = !chorus && k % 8 == 7;
        notes.push_back({t, tune[k % 12] + (chorus ? 12 : 0), hold ? 2 * beat * 0.95 : step * 0.8});
        t += hold ? 2 * beat : step;
    }
    return notes;
}

inline std::vector<float> Render(const std::vector<Note>& notes, double seconds, int rate, float level = 0.3f) {
    std::vector<float> pcm(static_cast<size_t>(seconds * rate), 0.f);
    const double beatLength = 60.0 / 120.0;
    for (const Note& n : notes) {
        const double f = 440.0 * std::pow(2.0, (n.midi - 69) / 12.0);
        const bool chorus = static_cast<int>(n.time / (8 * beatLength)) % 2 == 1;
        const float gain = level * (chorus ? 1.6f : 0.8f);
        const size_t start = static_cast<size_t>(n.time * rate);
        const size_t len = static_cast<size_t>(n.held * rate);
        for (size_t i = 0; i < len && start + i < pcm.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double env = std::min(1.0, t / 0.003) * std::exp(-t * 1.5) * std::min(1.0, (len - i) / (0.01 * rate));
            pcm[start + i] += static_cast<float>(gain * env *
                                                 (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t)));
        }
    }
    return pcm;
}

inline bool WriteWav(const std::filesystem::path& file, const std::vector<float>& mono, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t n = sf_writef_float(f, mono.data(), static_cast<sf_count_t>(mono.size()));
    sf_close(f);
    return n == static_cast<sf_count_t>(mono.size());
}

// A tune of the given length, written at file; returns its notes.
inline std::vector<Note> WriteSong(const std::filesystem::path& file, double seconds, int rate = 22050) {
    auto notes = Melody(seconds);
    WriteWav(file, Render(notes, seconds, rate), rate);
    return notes;
}

}  // namespace MusicFixture

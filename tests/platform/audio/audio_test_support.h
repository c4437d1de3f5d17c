#pragma once
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio_device_null.h"
#include "platform/audio/audio_engine.h"
#include "support/world_fixture.h"

namespace Engine::Testing {

constexpr int kRate = 48000;
constexpr double kTwoPi = 6.283185307179586;

// A fresh folder for generated sound files, removed at the end.
class SoundDir {
public:
    SoundDir() {
        static std::atomic<int> counter{0};
        path = std::filesystem::temp_directory_path() /
               ("tamboro-audio-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path);
    }
    ~SoundDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    SoundDir(const SoundDir&) = delete;
    SoundDir& operator=(const SoundDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

private:
    std::filesystem::path path;
};

// A mono signal's frequency between two times, from its zero crossings.
inline double Frequency(const std::vector<float>& s, double from, double to) {
    int crossings = 0;
    for (size_t i = static_cast<size_t>(from * kRate) + 1; i < static_cast<size_t>(to * kRate) && i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    return crossings / 2.0 / (to - from);
}

// Mono signals as functions of the frame index.
inline std::vector<float> Signal(double seconds, int rate, const std::function<float(int64_t)>& f) {
    std::vector<float> s(static_cast<size_t>(std::llround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i) s[i] = f(static_cast<int64_t>(i));
    return s;
}
inline std::vector<float> Sine(double seconds, double hz, float amplitude = 0.5f, int rate = kRate) {
    return Signal(seconds, rate, [=](int64_t i) { return amplitude * static_cast<float>(std::sin(kTwoPi * hz * i / rate)); });
}
inline std::vector<float> Square(double seconds, double hz, float amplitude = 0.5f, int rate = kRate) {
    return Signal(seconds, rate, [=](int64_t i) {
        return std::fmod(static_cast<double>(i) * hz / rate, 1.0) < 0.5 ? amplitude : -amplitude;
    });
}
// A slow rise from 0 to top over the clip: a sample's value tells where in the clip it is.
inline std::vector<float> Ramp(double seconds, float top = 0.9f, int rate = kRate) {
    const double n = seconds * rate;
    return Signal(seconds, rate, [=](int64_t i) { return static_cast<float>(top * i / n); });
}
inline std::vector<float> Constant(double seconds, float value, int rate = kRate) {
    return Signal(seconds, rate, [=](int64_t) { return value; });
}

// Writes interleaved samples with libsndfile; the format decides the container and encoding.
inline bool WriteSound(const std::filesystem::path& file, const std::vector<float>& interleaved, int channels, int rate,
                       int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    const sf_count_t written = sf_writef_float(f, interleaved.data(), frames);
    sf_close(f);
    return written == frames;
}

// Left channel of a captured stereo buffer, and measurements over it.
inline std::vector<float> Left(const std::vector<float>& stereo) {
    std::vector<float> l(stereo.size() / 2);
    for (size_t i = 0; i < l.size(); ++i) l[i] = stereo[2 * i];
    return l;
}
inline float Peak(const std::vector<float>& s, double from, double to) {
    const size_t a = std::min(s.size(), static_cast<size_t>(from * kRate));
    const size_t b = std::min(s.size(), static_cast<size_t>(to * kRate));
    float p = 0;
    for (size_t i = a; i < b; ++i) p = std::max(p, std::abs(s[i]));
    return p;
}
inline float MaxStep(const std::vector<float>& s, size_t from, size_t to) {
    float m = 0;
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i) m = std::max(m, std::abs(s[i] - s[i - 1]));
    return m;
}

// A world with the headless audio device, capturing what it mixes.
class AudioTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_EQ(AudioEngine::Init(DeviceKind::Null), DeviceKind::Null);
        Device().StartCapture();
    }
    static NullAudioDevice& Device() { return *AudioEngine::NullDevice(); }
    // Left channel of everything mixed so far.
    static std::vector<float> Heard() { return Left(Device().Capture()); }
    static double SecondsMixed() { return static_cast<double>(Device().Capture().size() / 2) / kRate; }

    SoundDir dir;
};

}  // namespace Engine::Testing

/*
 * Plays sound files through SDL's disk and dummy audio drivers, picked by environment variables,
 * so no sound card is needed. What the disk driver wrote is read back and measured for length and
 * frequency; refusals are checked by return code and log.
 */
#include "platform/audio/play_audio.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "platform/audio/audio_test_support.h"
#include "platform/backend/backend.h"
#include "platform/core/log.h"

namespace Engine {
namespace {

using namespace Testing;

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name(name) {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv(name)) previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was unset before is removed again, not left behind as an empty string.
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

std::vector<float> ReadRaw(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> s;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
    return s;
}

TEST(PlayAudioFile, PlaysThroughTheDeviceToItsEndAtThePitchAsked) {
    SoundDir dir;
    const auto file = dir / "tone.flac";
    ASSERT_TRUE(WriteSound(file, Sine(0.5, 440, 0.5f, 44100), 1, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_24));
    const auto raw = dir / "out.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", raw.string());
    LogCapture log;
    Backend::Install();  // the device comes from the platform backend
    // Both variables must be set before the device opens, and the call must return only when the
    // sound is over, because the raw file is read right after it.
    ASSERT_EQ(PlayAudioFile(file.string(), 2.f), 0);
    EXPECT_TRUE(log.Contains("48000 Hz, 2 channels, float32le, 512 frames")) << "the device's format is logged";

    const auto heard = Left(ReadRaw(raw));
    size_t first = 0, last = 0;
    for (size_t i = 0; i < heard.size(); ++i)
        if (std::abs(heard[i]) > 0.01f) {
            if (!first) first = i;
            last = i;
        }
    // Half a second at twice the speed: a quarter of a second, an octave up.
    EXPECT_NEAR(static_cast<double>(last - first) / kRate, 0.25, 0.01);
    // A sine changes sign twice per cycle: 880 Hz for 0.25 s is 220 cycles or about 440 crossings,
    // and 440 / 2 / 0.25 gives 880 again.
    int crossings = 0;
    for (size_t i = first + 1; i <= last; ++i)
        if ((heard[i - 1] < 0) != (heard[i] < 0)) ++crossings;
    EXPECT_NEAR(crossings / 2.0 / 0.25, 880, 10);
}

TEST(PlayAudioFile, RefusesWhatItCannotPlay) {
    SoundDir dir;
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    LogCapture log;
    EXPECT_EQ(PlayAudioFile((dir / "absent.ogg").string(), 1.f), 1);
    EXPECT_EQ(log.Count("absent.ogg"), 1);
    ASSERT_TRUE(WriteSound(dir / "ok.wav", Sine(0.1, 440), 1, kRate));
    // The file itself is playable, so the refusal comes from the pitch of 5.
    EXPECT_EQ(PlayAudioFile((dir / "ok.wav").string(), 5.f), 1);
    EXPECT_TRUE(log.Contains("pitch"));
}

}  // namespace
}  // namespace Engine

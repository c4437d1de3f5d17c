// The generated songs: the chart lands on what the player hears, and every
// song is mastered to the same standard.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tools/generated_content.h"
#include "tools/onset_detector.h"

namespace ContentTest {
namespace {

struct Song {
    std::string name;
    DecodedAudio audio;
    std::vector<double> tileTimes;
    double noteLength = 0;
};

class GeneratedSongs : public ::testing::Test {
protected:
    // Decoding every song is the slow part; do it once for the suite.
    static void SetUpTestSuite() {
        songs = new std::vector<Song>();
        const nlohmann::json catalog = LoadCatalog("SongData");
        if (!catalog.contains("songInfos")) return;
        for (const auto& info : catalog["songInfos"]) {
            Song s;
            s.name = info.value("songName", std::string("?"));
            const std::string clip = info.value("audioClip", std::string());
            if (!Decode(GeneratedPath(clip + ".ogg"), s.audio)) {
                ADD_FAILURE() << "cannot decode " << clip;
                continue;
            }
            s.noteLength = info.value("noteLength", 0.0);
            for (const auto& start : info["noteStart"])
                s.tileTimes.push_back(start.get<double>() / s.noteLength * s.audio.Seconds());
            songs->push_back(std::move(s));
        }
    }
    static void TearDownTestSuite() {
        delete songs;
        songs = nullptr;
    }
    static std::vector<Song>* songs;
};

std::vector<Song>* GeneratedSongs::songs = nullptr;

std::vector<double> Shifted(const std::vector<double>& times, double by) {
    std::vector<double> out;
    for (double t : times) out.push_back(t + by);
    return out;
}

TEST_F(GeneratedSongs, EveryTileLandsOnAnAudibleAttack) {
    ASSERT_GE(songs->size(), 10u);
    for (const Song& s : *songs) {
        const std::vector<double> onsets = DetectOnsets(s.audio.mono, s.audio.sampleRate);
        EXPECT_GE(MatchedFraction(s.tileTimes, onsets, 0.015), 0.95) << s.name;
        // A busy mix alone must not explain the match: the same chart moved
        // off the beat by 40 ms finds far fewer attacks.
        EXPECT_LE(MatchedFraction(Shifted(s.tileTimes, 0.040), onsets, 0.015), 0.7) << s.name;
    }
}

TEST_F(GeneratedSongs, AreMasteredEvenly) {
    ASSERT_GE(songs->size(), 10u);
    double quietest = 0.0, loudest = -120.0;
    for (const Song& s : *songs) {
        EXPECT_EQ(s.audio.sampleRate, 48000) << s.name;
        EXPECT_EQ(s.audio.channels, 2) << s.name;
        EXPECT_LE(s.audio.peak, 0.891f) << s.name << ": peak above -1 dBFS";
        EXPECT_GE(s.audio.Seconds(), 90.0) << s.name;
        EXPECT_LE(s.audio.Seconds(), 180.0) << s.name;
        // The chart's length unit is the song's length in milliseconds.
        EXPECT_NEAR(s.noteLength, s.audio.Seconds() * 1000.0, 1.0) << s.name;
        quietest = std::min(quietest, s.audio.rmsDb);
        loudest = std::max(loudest, s.audio.rmsDb);
    }
    EXPECT_LE(loudest - quietest, 4.0) << "songs differ too much in loudness";
}

TEST(OnsetDetector, FindsClicksAtTheirTimesAndNothingInSilence) {
    constexpr int kRate = 48000;
    std::vector<float> signal(kRate * 3, 0.0f);
    const std::vector<double> clicks = {0.25, 0.8, 1.3, 2.05};
    for (double t : clicks) {
        const size_t at = static_cast<size_t>(t * kRate);
        for (size_t i = 0; i < 2400; ++i)
            signal[at + i] += static_cast<float>(0.5 * std::sin(i * 0.15) * std::exp(-static_cast<double>(i) / 600.0));
    }
    const std::vector<double> onsets = DetectOnsets(signal, kRate);
    EXPECT_EQ(onsets.size(), clicks.size());
    EXPECT_DOUBLE_EQ(MatchedFraction(clicks, onsets, 0.005), 1.0);
    EXPECT_TRUE(DetectOnsets(std::vector<float>(kRate, 0.0f), kRate).empty());
    EXPECT_DOUBLE_EQ(MatchedFraction({0.5}, {}, 0.015), 0.0);
}

}  // namespace
}  // namespace ContentTest

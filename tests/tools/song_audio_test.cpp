// The generated songs as a player and a producer hear them: every tile on an attack that aubio
// finds in the mixed song, loudness and true peak by libebur128, choruses that lift, no silent
// ends. Each song is decoded once, measured, and let go.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "platform/audio/analysis/loudness.h"
#include "platform/audio/analysis/onsets.h"
#include "tools/generated_content.h"

namespace ContentTest {
namespace {

struct SongFacts {
    std::string name;
    int sampleRate = 0, channels = 0;
    double seconds = 0, noteLength = 0;
    double onBeat = 0, offGrid = 1;  // tiles within 15 ms of an onset; the same, half a sixteenth late
    AudioAnalysis::Loudness loudness;
    double chorusRmsDb = -120, verseRmsDb = -120;
    double chorusTilesPerSecond = 0, verseTilesPerSecond = 0;
    double silentEnd = 0;
};

double RmsDb(const DecodedAudio& a, double from, double to) {
    const size_t i0 = static_cast<size_t>(std::max(0.0, from) * a.sampleRate);
    const size_t i1 = std::min(a.mono.size(), static_cast<size_t>(to * a.sampleRate));
    double e = 0;
    for (size_t i = i0; i < i1; ++i) e += 0.5 * (double(a.left[i]) * a.left[i] + double(a.right[i]) * a.right[i]);
    return i1 > i0 ? 10.0 * std::log10(std::max(e / static_cast<double>(i1 - i0), 1e-12)) : -120.0;
}

class GeneratedSongs : public ::testing::Test {
protected:
    // Decoding and measuring are the slow part: the songs are measured side by side.
    static void SetUpTestSuite() {
        facts = new std::vector<SongFacts>();
        const nlohmann::json catalog = LoadCatalog("SongData");
        if (!catalog.contains("songInfos")) return;
        const nlohmann::json& infos = catalog["songInfos"];
        std::vector<SongFacts> measured(infos.size());
        std::vector<std::string> errors(infos.size());
        std::atomic<size_t> next{0};
        auto worker = [&] {
            for (size_t i; (i = next++) < infos.size();) errors[i] = Measure(infos[i], measured[i]);
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 4u); ++t) threads.emplace_back(worker);
        for (std::thread& t : threads) t.join();
        for (size_t i = 0; i < infos.size(); ++i) {
            if (!errors[i].empty())
                ADD_FAILURE() << errors[i];
            else
                facts->push_back(std::move(measured[i]));
        }
    }

    static std::string Measure(const nlohmann::json& info, SongFacts& f) {
        {
            f.name = info.value("songName", std::string("?"));
            const std::string clip = info.value("audioClip", std::string());
            DecodedAudio audio;
            if (!Decode(GeneratedPath(clip + ".ogg"), audio)) return "cannot decode " + clip;
            f.sampleRate = audio.sampleRate;
            f.channels = audio.channels;
            f.seconds = audio.Seconds();
            f.noteLength = info.value("noteLength", 0.0);
            std::vector<double> tiles, late;
            const double halfSixteenth = 60.0 / info.value("bpm", 120.0) / 8.0;
            for (const auto& start : info["noteStart"]) {
                tiles.push_back(start.get<double>() / f.noteLength * f.seconds);
                late.push_back(tiles.back() + halfSixteenth);
            }
            const std::vector<double> onsets = AudioAnalysis::DetectOnsets(audio.mono.data(), audio.mono.size(), audio.sampleRate);
            f.onBeat = AudioAnalysis::MatchedFraction(tiles, onsets, 0.015);
            f.offGrid = AudioAnalysis::MatchedFraction(late, onsets, 0.015);
            f.loudness = AudioAnalysis::MeasureLoudness(audio.left.data(), audio.right.data(), audio.left.size(), audio.sampleRate);

            double ce = 0, ct = 0, ve = 0, vt = 0, cn = 0, vn = 0;
            for (const auto& sec : info.value("sections", nlohmann::json::array())) {
                const std::string kind = sec.value("kind", std::string());
                const double a = sec.value("start", 0.0), b = sec.value("end", 0.0);
                if (kind != "chorus" && kind != "verse") continue;
                const double e = std::pow(10.0, RmsDb(audio, a, b) / 10.0) * (b - a);
                double n = 0;
                for (double t : tiles) n += t >= a && t < b;
                (kind == "chorus" ? ce : ve) += e;
                (kind == "chorus" ? ct : vt) += b - a;
                (kind == "chorus" ? cn : vn) += n;
            }
            if (ct > 0) f.chorusRmsDb = 10.0 * std::log10(ce / ct), f.chorusTilesPerSecond = cn / ct;
            if (vt > 0) f.verseRmsDb = 10.0 * std::log10(ve / vt), f.verseTilesPerSecond = vn / vt;

            // The end counts as silent while 50 ms windows stay under -60 dBFS.
            double end = f.seconds;
            while (end > 0.05 && RmsDb(audio, end - 0.05, end) < -60.0) end -= 0.05;
            f.silentEnd = f.seconds - end;
        }
        return {};
    }
    static void TearDownTestSuite() {
        delete facts;
        facts = nullptr;
    }
    static std::vector<SongFacts>* facts;
};

std::vector<SongFacts>* GeneratedSongs::facts = nullptr;

// One test, so the twenty songs are decoded and measured once per run.
TEST_F(GeneratedSongs, AreChartedOnWhatAubioHearsMasteredEvenlyAndLiftInTheChorus) {
    ASSERT_GE(facts->size(), 10u);
    for (const SongFacts& f : *facts) {
        SCOPED_TRACE(f.name);
        EXPECT_GE(f.onBeat, 0.97);
        // A busy mix alone must not explain the match: the same chart half a sixteenth late,
        // off every slot of the grid, finds few attacks.
        EXPECT_LT(f.offGrid, 0.40);

        EXPECT_EQ(f.sampleRate, 48000);
        EXPECT_EQ(f.channels, 2);
        ASSERT_TRUE(f.loudness.ok);
        EXPECT_NEAR(f.loudness.integratedLufs, -14.0, 0.5);
        EXPECT_LE(f.loudness.truePeakDb, -1.0);
        EXPECT_GE(f.seconds, 90.0);
        EXPECT_LE(f.seconds, 180.0);
        // The chart's length unit is the song's length in milliseconds.
        EXPECT_NEAR(f.noteLength, f.seconds * 1000.0, 1.0);
        EXPECT_LE(f.silentEnd, 1.0);

        EXPECT_GE(f.chorusRmsDb - f.verseRmsDb, 3.0);
        EXPECT_GT(f.chorusTilesPerSecond, f.verseTilesPerSecond);
    }
}

}  // namespace
}  // namespace ContentTest

/*
 * Builds small songs whose every note is known, writes them as WAV files, and checks what the
 * analyser hears, what charts are made from it, and how the library stores and reloads the
 * results. The chart tests share one analysis, while the library tests write their own songs and
 * run the import from file to catalog. In those, a worker does the analysis and the test's thread
 * takes results in through Pump or WaitIdle. Calling Open again stands for a new launch: only the
 * data folder and the prefs carry over.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

#include "data/catalog_fixture.h"
#include "data/save_keys.h"
#include "data/song_data.h"
#include "import/auto_chart.h"
#include "import/music_fixture.h"
#include "import/music_library.h"
#include "import/my_music.h"
#include "platform/core/world.h"
#include "platform/input/dropped_files.h"
#include "platform/storage/data_paths.h"
#include "platform/audio/music_analysis.h"
#include "platform/storage/prefs.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace fs = std::filesystem;
using Engine::AnalysisProblem;
using Engine::MusicAnalysis;

namespace {

// One analysed fixture song shared by the chart tests: analysis is the slow part.
struct Analysed {
    // Declared first so the folder exists before the constructor writes the song, and is destroyed
    // after the other members.
    Engine::Testing::TempDir dir{"import"};
    std::vector<MusicFixture::Note> notes;
    MusicAnalysis analysis;
    Analysed() {
        // The song must be on disk before it is analysed. The returned notes are the truth that
        // the analysis and the charts are measured against.
        notes = MusicFixture::WriteSong(dir / "tune.wav", 40.0);
        analysis = Engine::AnalyseMusic(dir / "tune.wav");
    }
};
// The static is built on the first call and kept until the program ends, so whichever test comes
// first pays for the analysis and the returned reference stays valid.
const Analysed& Tune() {
    static const Analysed a;
    return a;
}

// Distance from t to the closest entry; the list must be in ascending order. The closest is either
// the first entry not below t or the one before it: for {1.0, 1.5} and t = 1.4 the distances are
// 0.1 and 0.4, so 0.1 is returned. An empty list gives 1e9, which no tolerance here accepts.
double Nearest(const std::vector<double>& sorted, double t) {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    double best = 1e9;
    if (it != sorted.end()) best = std::min(best, std::fabs(*it - t));
    if (it != sorted.begin()) best = std::min(best, std::fabs(*(it - 1) - t));
    return best;
}

}  // namespace

TEST(MusicAnalysis, HearsEveryNoteOfATuneItsPitchAndItsLoudness) {
    const Analysed& a = Tune();
    ASSERT_TRUE(a.analysis.ok()) << a.analysis.error;
    EXPECT_NEAR(a.analysis.seconds, 40.0, 0.01);
    std::vector<double> onsets;
    for (const auto& o : a.analysis.onsets) onsets.push_back(o.time);
    int heard = 0, pitched = 0;
    for (const auto& n : a.notes) {
        // A note counts as heard when an onset lies within 15 ms of its true start, on either
        // side.
        if (Nearest(onsets, n.time) <= 0.015) ++heard;
        for (const auto& o : a.analysis.onsets)
            if (std::fabs(o.time - n.time) <= 0.015 && std::fabs(o.midi - n.midi) < 0.6f) ++pitched;
    }
    // The shares leave room for a few misses: 95 in 100 notes must be heard, but only 80 in 100
    // need the right pitch as well, within 0.6 of a semitone.
    EXPECT_GE(heard, static_cast<int>(a.notes.size() * 0.95)) << "of " << a.notes.size();
    EXPECT_GE(pitched, static_cast<int>(a.notes.size() * 0.8)) << "of " << a.notes.size();
    EXPECT_NEAR(a.analysis.bpm, 120.f, 3.f);
    // The gain brings the song to -14 LUFS unless that would push a peak past -1 dBFS.
    const double target = std::min(-14.0 - a.analysis.integratedLufs, -1.0 - a.analysis.samplePeakDb);
    // The smaller of two gains wins. A song at -20 LUFS with a peak at -3 dB would need +6 dB for
    // loudness but has only +2 dB of headroom, so its gain would be 2.
    EXPECT_NEAR(a.analysis.gainDb, target, 1e-3);
    EXPECT_LT(a.analysis.integratedLufs, -10.0);
}

// Each fixture has one defect, so the reported problem shows which check refused it. The low
// sample rate of 8000 keeps the files small.
TEST(MusicAnalysis, RefusesWhatCannotBeASongWithOneClearLine) {
    Engine::Testing::TempDir dir{"import-bad"};
    const int rate = 8000;
    {
        // Plain text under an audio extension: the refusal has to come from the content, since the
        // name looks right.
        std::ofstream(dir / "notes.ogg") << "this is a shopping list, not music\n";
    }
    MusicFixture::WriteWav(dir / "short.wav", MusicFixture::Render(MusicFixture::Melody(10), 10, rate), rate);
    MusicFixture::WriteWav(dir / "long.wav", MusicFixture::Render(MusicFixture::Melody(45), 45, rate), rate);
    // Thirty-five seconds of zeros, the same length as the cut song before its cut and below the
    // limit set further down, so silence is the only thing wrong with it.
    MusicFixture::WriteWav(dir / "silent.wav", std::vector<float>(35 * rate, 0.f), rate);
    MusicFixture::WriteWav(dir / "cut.wav", MusicFixture::Render(MusicFixture::Melody(35), 35, rate), rate);
    // Halving the file leaves the header as it was: it still promises 35 seconds while samples for
    // only about 17.5 remain. That mismatch must be reported as truncation.
    fs::resize_file(dir / "cut.wav", fs::file_size(dir / "cut.wav") / 2);

    Engine::MusicAnalysisSettings settings;
    // The limit lies between the 35-second and 45-second fixtures, so only long.wav exceeds it.
    settings.maxSeconds = 40;  // the 20-minute limit, scaled down to keep the fixture small
    struct Case {
        const char* file;
        AnalysisProblem problem;
        const char* says;
    } cases[] = {
        {"notes.ogg", AnalysisProblem::NotAudio, "not an audio file"},
        {"missing.wav", AnalysisProblem::NotAudio, "no such file"},
        {"short.wav", AnalysisProblem::TooShort, "too short: 10.0 s"},
        {"long.wav", AnalysisProblem::TooLong, "too long"},
        {"silent.wav", AnalysisProblem::Silent, "silent"},
        {"cut.wav", AnalysisProblem::Truncated, "truncated"},
    };
    for (const Case& c : cases) {
        const MusicAnalysis a = Engine::AnalyseMusic(dir / c.file, settings);
        EXPECT_EQ(a.problem, c.problem) << c.file << ": " << a.error;
        // Only a part of the message is compared, so its wording may grow around that part. It
        // must stay on one line, which the next check holds.
        EXPECT_NE(a.error.find(c.says), std::string::npos) << c.file << ": " << a.error;
        EXPECT_EQ(a.error.find('\n'), std::string::npos);
    }
    // The flag is already set when the analysis begins. The default settings are used, not the
    // 40-second limit, so that the answer is the cancellation and not the length.
    std::atomic<bool> cancel{true};
    EXPECT_EQ(Engine::AnalyseMusic(dir / "long.wav", {}, &cancel).problem, AnalysisProblem::Cancelled);
}

// Checks each chart against the spacing rules first, then the three against one another, and last
// the hard chart against the notes of the tune.
TEST(AutoChart, KeepsTheRulesOfEveryChartAtEveryLevel) {
    const Analysed& a = Tune();
    ASSERT_TRUE(a.analysis.ok());
    const AutoChartRules rules;
    AutoChart charts[3];
    for (ChartLevel l : {ChartLevel::Easy, ChartLevel::Medium, ChartLevel::Hard}) {
        // The level's number is the index into both the charts and the per-level gaps, so the
        // checks after the loop read 0 as easy, 1 as medium and 2 as hard.
        const int k = static_cast<int>(l);
        const AutoChart c = charts[k] = MakeAutoChart(a.analysis, l);
        // A chart below the minimum ends the test here, before its first tile is read.
        ASSERT_GE(c.tiles.size(), SongData::minimumNotes) << ChartLevelName(l);
        EXPECT_GE(c.tiles.front().time, rules.firstTileSeconds);
        // Never closer than the game's shortest gap, nor than the level's own.
        EXPECT_GE(c.shortestGap, std::max(rules.gapFloor[AutoChartRules::kGapSteps - 1], rules.levelMinGap[k]));
        for (size_t i = 1; i < c.tiles.size(); ++i) {
            const AutoTile &p = c.tiles[i - 1], &t = c.tiles[i];
            const double gap = t.time - p.time;
            EXPECT_GE(gap, c.shortestGap - 1e-9) << ChartLevelName(l) << " tile " << i;
            // The sideways move allowed grows with the time available: twice the gap allows twice
            // the distance. The small addition absorbs rounding.
            EXPECT_LE(std::fabs(t.position - p.position), gap * rules.maxSideSpeed + 1e-3) << "tile " << i;
            // A long tile ends before the next one arrives.
            EXPECT_LT(p.time + p.length, t.time) << "tile " << i;
            EXPECT_LE(std::fabs(t.position), rules.edge + 1e-6);
        }
    }
    // Easier charts are subsets of harder ones.
    auto contains = [](const AutoChart& big, const AutoChart& small) {
        // Times are compared exactly, so an easier chart must carry over the very times of the
        // harder one; a time worked out afresh and off by a rounding error would fail.
        return std::all_of(small.tiles.begin(), small.tiles.end(), [&](const AutoTile& t) {
            return std::any_of(big.tiles.begin(), big.tiles.end(), [&](const AutoTile& b) { return b.time == t.time; });
        });
    };
    EXPECT_TRUE(contains(charts[2], charts[1]));
    EXPECT_TRUE(contains(charts[1], charts[0]));
    // A subset may equal the whole, so the sizes are compared too: each step up in level must add
    // at least one tile.
    EXPECT_LT(charts[0].tiles.size(), charts[1].tiles.size());
    EXPECT_LT(charts[1].tiles.size(), charts[2].tiles.size());

    // The hard chart is about as busy as a built-in chart of the tune's tempo (never busier; a
    // little less where the quiet verses give up tiles to keep the choruses the busier and the
    // shortest gap keeps the choruses to every other eighth), and stands on the tune: every tile
    // on a note, within a few milliseconds of its attack.
    EXPECT_NEAR(a.analysis.bpm, 120, 3);
    // Tiles per second over the whole song, silent ends included: 80 tiles in 40 seconds make 2.
    // Against a target of 2, the two checks accept 1.6 to 2.05.
    const double rate = charts[2].tiles.size() / a.analysis.seconds;
    EXPECT_LE(rate, HardTileRate(120) + 0.05);
    EXPECT_GE(rate, HardTileRate(120) * 0.8);
    std::vector<double> truth;
    for (const auto& n : a.notes) truth.push_back(n.time);
    int onNote = 0;
    for (const AutoTile& t : charts[2].tiles)
        if (Nearest(truth, t.time) <= 0.015) ++onNote;
    EXPECT_GE(static_cast<double>(onNote) / charts[2].tiles.size(), 0.97);
    // The loud, busy choruses get more tiles per second than the verses.
    double verse = 0, chorus = 0;
    // Four seconds are eight beats at 120 bpm, the same turns Melody uses: 5.0 / 4 gives 1, a
    // chorus, and 9.0 / 4 gives 2, a verse. Forty seconds hold five of each, so the plain counts
    // can be compared without dividing by time.
    for (const AutoTile& t : charts[2].tiles) (static_cast<int>(t.time / 4.0) % 2 == 1 ? chorus : verse) += 1;
    EXPECT_GT(chorus, verse * 1.3);
    // Higher notes stand further right.
    const auto& hard = charts[2].tiles;
    // The first chorus lies between 4 and 8 seconds and is played an octave up: its notes are 72
    // or higher, while the verse note at 2.5 seconds is 67.
    const auto high = std::find_if(hard.begin(), hard.end(), [](const AutoTile& t) { return t.time > 4.0 && t.time < 8.0; });
    const auto low = std::find_if(hard.begin(), hard.end(), [](const AutoTile& t) { return t.time > 2.0 && t.time < 3.0; });
    // Both searches must have found a tile before the iterators are read.
    ASSERT_NE(high, hard.end());
    ASSERT_NE(low, hard.end());
    EXPECT_GT(high->position, low->position);
}

TEST(AutoChart, TheLouderHalfIsBusierEvenWhereTheQuietHalfOffersAsManyAttacks) {
    // Sixty seconds of even attacks on every eighth at 120 bpm, loud and quiet in turns of eight
    // seconds: the attacks alone would give both halves the same density.
    MusicAnalysis a;
    a.seconds = 60;
    a.sampleRate = 44100;
    a.bpm = 120;
    // 240 attacks 0.25 seconds apart fill the 60 seconds, all of equal strength, so loudness is
    // the only thing that tells the halves apart.
    for (int k = 0; k < 240; ++k) {
        Engine::MusicOnset o;
        o.time = 0.25 * k;
        o.strength = 1;
        a.onsets.push_back(o);
    }
    // Used both to shape the energy and to sort the tiles, so the two cannot disagree. A time of
    // 10 falls in turn 1, which is loud; 17 falls in turn 2, which is quiet.
    const auto loud = [](double t) { return static_cast<int>(t / 8.0) % 2 == 1; };
    for (int i = 0; i < 600; ++i) a.energyDb.push_back(loud(i * MusicAnalysis::kEnergyBlockSeconds) ? -12.f : -30.f);
    const AutoChart c = MakeAutoChart(a, ChartLevel::Hard);
    const AutoChartRules rules;
    double inLoud = 0, inQuiet = 0, loudSeconds = 0, quietSeconds = 0;
    for (const AutoTile& t : c.tiles) (loud(t.time) ? inLoud : inQuiet) += 1;
    // Adds up the seconds of each kind in steps of 0.1, only where tiles may stand. The halves are
    // not equal: 60 seconds hold 32 quiet and 28 loud even before the ends are trimmed, so counts
    // must be turned into rates.
    for (double t = rules.firstTileSeconds; t <= a.seconds - rules.tailSeconds; t += 0.1) (loud(t) ? loudSeconds : quietSeconds) += 0.1;
    // With no quiet tiles the next comparison would hold for nearly any chart, so that case is
    // ruled out first.
    ASSERT_GT(inQuiet, 0);
    EXPECT_GE(inLoud / loudSeconds, rules.louderHalfBusier * inQuiet / quietSeconds - 0.05);
}

TEST(AutoChart, PrintsAsOneJsonObjectInSecondsAndLaneUnits) {
    const AutoChart c = MakeAutoChart(Tune().analysis, ChartLevel::Easy);
    // Parsing throws on malformed text or on anything after the first value, which fails the test.
    const auto j = nlohmann::json::parse(AutoChartJson(c));
    ASSERT_TRUE(j.at("bpm").is_number());
    ASSERT_EQ(j.at("tiles").size(), c.tiles.size());
    const auto& first = j["tiles"][0];
    // The time is allowed a wider error than the position, so it may be printed with fewer digits.
    EXPECT_NEAR(first.at("time").get<double>(), c.tiles[0].time, 1e-4);
    EXPECT_NEAR(first.at("position").get<double>(), c.tiles[0].position, 1e-6);
    EXPECT_TRUE(first.at("length").is_number());
    ChartLevel l;
    EXPECT_TRUE(ParseChartLevel("medium", l));
    EXPECT_EQ(l, ChartLevel::Medium);
    EXPECT_FALSE(ParseChartLevel("insane", l));
}

// ---- The library ------------------------------------------------------------------------------

class MusicLibraryTest : public WorldTest {
protected:
    // The prefs are opened inside this test's own folder, so scores written by one test are not
    // seen by another.
    void SetUp() override {
        WorldTest::SetUp();
        Engine::Prefs::Open(data / "prefs.db");
        songs = SongData::FromText(CatalogFixture::Songs(12).dump(), "SongData.json");
    }
    // The library goes first, while the catalog it adds songs to and the world still exist.
    void TearDown() override {
        library.reset();
        WorldTest::TearDown();
    }
    // Acts as a fresh launch. The old library is destroyed before the catalog it writes to is
    // replaced, then a new one loads from the same data folder. Pointers and references from an
    // earlier Open are dead after this, which is why the tests keep each launch in its own block.
    MusicLibrary& Open() {
        library.reset();
        songs = SongData::FromText(CatalogFixture::Songs(12).dump(), "SongData.json");
        library = std::make_unique<MusicLibrary>(data.Path(), *songs);
        library->Load();
        return *library;
    }
    // Returns the first track with this title, or null. The pointer leads into the library's own
    // list, so the tests look a track up again after work that may change the list.
    const ImportedTrack* ByTitle(const std::string& title) const {
        for (const ImportedTrack& t : library->Tracks())
            if (t.title == title) return &t;
        return nullptr;
    }

    // Holds what must survive a relaunch; the other folder plays the part of the player's own
    // files, which can be moved or renamed.
    Engine::Testing::TempDir data{"import-data"};
    Engine::Testing::TempDir outside{"import-music"};
    // Declared before the library so that it is destroyed after it.
    std::unique_ptr<SongData> songs;
    std::unique_ptr<MusicLibrary> library;
};

TEST_F(MusicLibraryTest, ImportsByFileFolderAndMusicFolderWithoutShiftingBuiltInSongs) {
    // The three songs differ in length on purpose. Every fixture plays the same tune, so equal
    // lengths would give identical files, and the library treats identical files as one song.
    MusicFixture::WriteSong(outside / "Solo Tune.wav", 32);
    fs::create_directories(outside / "album" / "disc 2");
    MusicFixture::WriteSong(outside / "album" / "disc 2" / "deep_cut.wav", 33);
    std::ofstream(outside / "album" / "cover.txt") << "not music";
    MusicLibrary& lib = Open();
    fs::create_directories(lib.MusicFolder());
    MusicFixture::WriteSong(lib.MusicFolder() / "dropped in.wav", 34);

    // The return value counts the files newly accepted, not the finished songs; those are only
    // there after WaitIdle.
    EXPECT_EQ(lib.Import({outside / "Solo Tune.wav"}), 1);
    EXPECT_EQ(lib.Import({outside / "album"}), 1);  // found in a sub-folder; the text file is not tried
    EXPECT_EQ(lib.ScanMusicFolder(), 1);
    ASSERT_TRUE(lib.WaitIdle(60));
    EXPECT_EQ(lib.AnalysesRun(), 3);

    // Twelve built-in songs plus three imports. The loop below checks that the built-in ones kept
    // their places, since their scores are stored by id.
    ASSERT_EQ(songs->Count(), 15);
    for (int id = 0; id < 12; ++id) {
        EXPECT_EQ(songs->songInfos[id].songName, "Song " + std::to_string(id));
        EXPECT_EQ(songs->songInfos[id].StoreKey(SaveKeys::songNormalScore), "SongNormalScore" + std::to_string(id));
    }
    // Titles come from the file name without its extension, with underscores turned into spaces:
    // deep_cut.wav becomes "deep cut".
    for (const char* title : {"Solo Tune", "deep cut", "dropped in"}) {
        const ImportedTrack* t = ByTitle(title);
        ASSERT_NE(t, nullptr) << title;
        EXPECT_EQ(t->state, ImportedTrack::State::Ready);
        const SongInfo* s = songs->Find(t->songId);
        ASSERT_NE(s, nullptr);
        EXPECT_GE(s->id, 12);
        EXPECT_TRUE(s->isBought);
        EXPECT_EQ(s->coinsOpen, 0);
        // The key is built from the file's hash and not from the id, so a score does not depend on
        // the song's place in the catalog.
        EXPECT_EQ(s->StoreKey(SaveKeys::songHardStar), "SongHardStarMy" + t->hash);
        EXPECT_GE(s->NoteCount(), SongData::minimumNotes);
        EXPECT_TRUE(fs::exists(data / "library" / "mymusic" / (t->hash + ".png")));
    }
}

TEST_F(MusicLibraryTest, ASecondLaunchAndAMovedFileCostNoAnalysisAndKeepTheScores) {
    MusicFixture::WriteSong(outside / "keeper.wav", 31);
    {
        MusicLibrary& lib = Open();
        lib.Import({outside / "keeper.wav"});
        ASSERT_TRUE(lib.WaitIdle(60));
        const SongInfo* s = songs->Find(ByTitle("keeper")->songId);
        // Written straight to the prefs and not to the song in memory, so the next launch can only
        // know these values by reading them back.
        Engine::Prefs::SetInt(s->StoreKey(SaveKeys::songNormalScore), 4321);
        Engine::Prefs::SetInt(s->StoreKey(SaveKeys::loveSong), 1);
        lib.SetLevel(ByTitle("keeper")->hash, ChartLevel::Hard);
    }
    {
        MusicLibrary& lib = Open();
        ASSERT_TRUE(lib.WaitIdle(10));
        // The song is ready without any analysis, so its charts came from disk. The tile count
        // below shows that the chosen level was stored too.
        EXPECT_EQ(lib.AnalysesRun(), 0);
        const ImportedTrack* t = ByTitle("keeper");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->state, ImportedTrack::State::Ready);
        const SongInfo* s = songs->Find(t->songId);
        EXPECT_EQ(s->normalScore, 4321);
        EXPECT_TRUE(s->isFavourite);
        EXPECT_EQ(s->NoteCount(), t->charts[static_cast<int>(ChartLevel::Hard)].tiles.size());
        // The same file imported again is the same song.
        EXPECT_EQ(lib.Import({outside / "keeper.wav"}), 0);
    }
    fs::create_directories(outside / "moved");
    // The bytes stay the same while both the folder and the name change, so only the content can
    // link the file to its old entry.
    fs::rename(outside / "keeper.wav", outside / "moved" / "renamed.wav");
    {
        MusicLibrary& lib = Open();
        const ImportedTrack* t = ByTitle("keeper");
        ASSERT_NE(t, nullptr);
        // A song whose file is gone stays in the catalog with its score, marked as missing, and is
        // not dropped.
        EXPECT_EQ(t->state, ImportedTrack::State::Missing);
        EXPECT_TRUE(songs->Find(t->songId)->isMissing);
        EXPECT_EQ(songs->Find(t->songId)->normalScore, 4321);
        const int id = t->songId;
        lib.Import({outside / "moved"});
        ASSERT_TRUE(lib.WaitIdle(60));
        EXPECT_EQ(lib.AnalysesRun(), 0);
        t = ByTitle("keeper");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->state, ImportedTrack::State::Ready);
        // The entry is repaired in place: same id, same old title, new path. The count therefore
        // stays at 13 and does not become 14.
        EXPECT_EQ(t->songId, id);
        EXPECT_EQ(t->path, outside / "moved" / "renamed.wav");
        EXPECT_FALSE(songs->Find(id)->isMissing);
        EXPECT_EQ(songs->Count(), 13);
    }
}

// Finished songs reach the catalog one per frame, and each is on disk before the game sees it:
// quitting with finished songs not yet taken in (or taken in the frame before) loses none.
TEST_F(MusicLibraryTest, FinishedSongsJoinOnePerFrameAndAQuitRightAfterLosesNone) {
    MusicFixture::WriteSong(outside / "first.wav", 31);
    MusicFixture::WriteSong(outside / "second.wav", 32);
    std::vector<size_t> hardTiles;
    {
        MusicLibrary& lib = Open();
        lib.Import({outside / "first.wav", outside / "second.wav"});
        // Waits without calling Pump, so both songs finish while the catalog has taken in neither.
        // The count of tries bounds the wait to a minute or a little more.
        for (int i = 0; i < 60000 && lib.Finished() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(lib.Finished(), 2);
        const auto ready = [&] {
            return std::count_if(lib.Tracks().begin(), lib.Tracks().end(),
                                 [](const ImportedTrack& t) { return t.state == ImportedTrack::State::Ready; });
        };
        // Two songs are waiting, yet one call takes in just one: the count goes from 12 to 13, and
        // to 14 with the second call.
        lib.Pump();
        EXPECT_EQ(ready(), 1);
        EXPECT_EQ(songs->Count(), 13);
        lib.Pump();
        EXPECT_EQ(ready(), 2);
        EXPECT_EQ(songs->Count(), 14);
        // Kept in list order, the first file before the second, to compare with the charts
        // reloaded at the end.
        for (const ImportedTrack& t : lib.Tracks()) hardTiles.push_back(t.charts[static_cast<int>(ChartLevel::Hard)].tiles.size());
    }
    {
        // The quit comes before the main thread took in the second import.
        MusicFixture::WriteSong(outside / "third.wav", 33);
        MusicLibrary& lib = Open();
        ASSERT_TRUE(lib.WaitIdle(10));
        lib.Import({outside / "third.wav"});
        for (int i = 0; i < 60000 && lib.Finished() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The block ends with the third song finished but never pumped; the next Open then
        // destroys this library, as a quit would.
        ASSERT_EQ(lib.Finished(), 1);
    }
    MusicLibrary& lib = Open();
    ASSERT_TRUE(lib.WaitIdle(10));
    // No analysis in this launch means that the third song, too, was already saved when it counted
    // as finished.
    EXPECT_EQ(lib.AnalysesRun(), 0);
    ASSERT_EQ(lib.Tracks().size(), 3u);
    for (const char* title : {"first", "second", "third"}) {
        const ImportedTrack* t = ByTitle(title);
        ASSERT_NE(t, nullptr) << title;
        EXPECT_EQ(t->state, ImportedTrack::State::Ready);
        const SongInfo* s = songs->Find(t->songId);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->NoteCount(), t->charts[static_cast<int>(lib.Level(t->hash))].tiles.size());
    }
    // The stored charts must match those from the first launch, not merely exist.
    EXPECT_EQ(ByTitle("first")->charts[static_cast<int>(ChartLevel::Hard)].tiles.size(), hardTiles[0]);
    EXPECT_EQ(ByTitle("second")->charts[static_cast<int>(ChartLevel::Hard)].tiles.size(), hardTiles[1]);
}

TEST_F(MusicLibraryTest, BadFilesFailWithTheirReasonAndChangeNothingElse) {
    std::ofstream(outside / "readme.mp3") << "not audio at all";
    MusicFixture::WriteWav(outside / "jingle.wav", MusicFixture::Render(MusicFixture::Melody(8), 8, 8000), 8000);
    MusicLibrary& lib = Open();
    lib.Import({outside / "readme.mp3", outside / "jingle.wav"});
    ASSERT_TRUE(lib.WaitIdle(30));
    EXPECT_EQ(songs->Count(), 12);
    // Refused files stay in the track list with their reason, though they never reach the catalog.
    const ImportedTrack* bad = ByTitle("readme");
    const ImportedTrack* brief = ByTitle("jingle");
    ASSERT_NE(bad, nullptr);
    ASSERT_NE(brief, nullptr);
    EXPECT_EQ(bad->state, ImportedTrack::State::Failed);
    EXPECT_NE(bad->problem.find("not an audio file"), std::string::npos) << bad->problem;
    EXPECT_NE(brief->problem.find("too short"), std::string::npos) << brief->problem;
    // With no song imported, the library's index file is not even created.
    EXPECT_FALSE(fs::exists(data / "mymusic.json"));
}

TEST_F(MusicLibraryTest, ACancelledAnalysisLeavesNoSong) {
    // Two minutes at 44100 samples a second, over five million samples, keep the analysis busy
    // long enough to be cancelled midway.
    MusicFixture::WriteSong(outside / "long one.wav", 120, 44100);
    MusicFixture::WriteSong(outside / "next one.wav", 31);
    MusicLibrary& lib = Open();
    lib.Import({outside / "long one.wav", outside / "next one.wav"});
    // Both are listed at once, waiting; the second is cancelled before it is read.
    ASSERT_NE(ByTitle("next one"), nullptr);
    EXPECT_EQ(ByTitle("next one")->state, ImportedTrack::State::Queued);
    // Cancelling a waiting file takes effect at once: the reason is there before any Pump.
    lib.Cancel(ByTitle("next one")->hash);
    EXPECT_EQ(ByTitle("next one")->problem, "cancelled");
    // Wait for the analysis to start, then cancel it.
    for (int i = 0; i < 2000 && (!ByTitle("long one") || ByTitle("long one")->state == ImportedTrack::State::Queued); ++i) {
        // Pumps between looks, as the frames of a running game would, until the song has left the
        // queue.
        lib.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(ByTitle("long one"), nullptr);
    lib.Cancel(ByTitle("long one")->hash);
    ASSERT_TRUE(lib.WaitIdle(30));
    EXPECT_EQ(ByTitle("long one")->state, ImportedTrack::State::Failed);
    EXPECT_EQ(ByTitle("long one")->problem, "cancelled");
    EXPECT_EQ(songs->Count(), 12);
    // The analysis that was started counts even though it was cancelled; the file cancelled while
    // waiting never began one.
    EXPECT_EQ(lib.AnalysesRun(), 1);
    EXPECT_EQ(lib.Tracks().size(), 2u);
    // A cancelled file can be brought in again.
    EXPECT_EQ(lib.Import({outside / "next one.wav"}), 1);
    ASSERT_TRUE(lib.WaitIdle(60));
    EXPECT_EQ(ByTitle("next one")->state, ImportedTrack::State::Ready);
    EXPECT_EQ(lib.Tracks().size(), 2u);
    EXPECT_EQ(songs->Count(), 13);
}

// Files dropped onto the window and the music/ folder reach the library through the game's own
// persistent component, as in a running game.
TEST_F(MusicLibraryTest, DroppedFilesAndTheMusicFolderAreImportedByTheRunningGame) {
    // Set before the component is created, so that its library opens in the test's folder and
    // finds the music folder there.
    Engine::DataPaths::SetOverride(data.Path());
    fs::create_directories(data / "music");
    MusicFixture::WriteSong(data / "music" / "from the folder.wav", 31);
    MusicFixture::WriteSong(outside / "dropped.wav", 32);
    // An empty list of files, so the two songs can only come from the folder and the drop.
    MyMusic::ImportAtStart({});
    auto& host = Engine::SceneObject::Create("MyMusic").AddComponent<MyMusic>();
    ASSERT_NE(host.Library(), nullptr);
    EXPECT_EQ(MusicLibrary::Instance(), host.Library());
    Engine::DroppedFiles::Push(outside / "dropped.wav");
    // The drop only waits in a queue until frames run and the component picks it up.
    Frames(2);
    // A window that sleeps while nothing moves still wakes for the analysis.
    EXPECT_LE(Engine::World::SecondsToNextChange(), 0.1);
    ASSERT_TRUE(host.Library()->WaitIdle(60));
    // Infinity means nothing is due, so an idle library does not keep the window awake.
    EXPECT_TRUE(std::isinf(host.Library()->SecondsToNextChange()));
    std::vector<std::string> titles;
    for (const ImportedTrack& t : host.Library()->Tracks()) {
        EXPECT_EQ(t.state, ImportedTrack::State::Ready) << t.title << ": " << t.problem;
        titles.push_back(t.title);
    }
    // Sorted because the order in which the two sources are listed is not part of what is checked.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"dropped", "from the folder"}));
    // The override is shared by the whole program and would otherwise point later tests at a
    // folder that goes away with this one.
    Engine::DataPaths::SetOverride({});
}

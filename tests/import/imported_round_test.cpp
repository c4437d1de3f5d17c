#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <tuple>

#include "app/round_runner.h"
#include "data/song_data.h"
#include "gameplay/auto_player.h"
#include "gameplay/play_fixture.h"
#include "import/music_library.h"

namespace fs = std::filesystem;

namespace {

// The built-in songs' audio, given to the importer as a player's own files would be: the bot must
// win each level of the chart it makes with three stars, through the same finger it plays with.
std::vector<std::string> BuiltInAudio() {
    std::ifstream in(std::string(TB_GENERATED_DIR) + "/SongData.json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> out;
    if (!doc.is_object()) return out;
    for (const auto& s : doc["songInfos"]) out.push_back(s["audioClip"].get<std::string>().substr(6));
    return out;
}

// Three songs of different pace keep the suite short; TB_IMPORT_EVERY_SONG=1 plays them all.
std::vector<int> SongsToPlay() {
    const int n = static_cast<int>(BuiltInAudio().size());
    if (std::getenv("TB_IMPORT_EVERY_SONG")) {
        std::vector<int> all(n);
        for (int i = 0; i < n; ++i) all[i] = i;
        return all;
    }
    return n >= 3 ? std::vector<int>{0, n / 2, n - 1} : std::vector<int>{};
}

class ImportedRound : public PlayTest, public ::testing::WithParamInterface<std::tuple<int, ChartLevel>> {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        RegisterPlayScene();
    }
    Engine::Testing::TempDir data{"imported-round"};
};

}  // namespace

TEST_P(ImportedRound, TheBotWinsWithThreeStars) {
    const auto [index, level] = GetParam();
    const std::string key = BuiltInAudio().at(static_cast<size_t>(index));
    MusicLibrary library(data.Path(), SongData::Instance());
    library.Load();
    library.Import({fs::path(TB_GENERATED_DIR) / "songs" / (key + ".ogg")});
    ASSERT_TRUE(library.WaitIdle(120));
    const ImportedTrack* track = nullptr;
    for (const ImportedTrack& t : library.Tracks())
        if (t.path.stem() == key) track = &t;
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->state, ImportedTrack::State::Ready) << track->problem;
    library.SetLevel(track->hash, level);
    const SongInfo& song = *SongData::Instance().Find(track->songId);
    ASSERT_EQ(song.NoteCount(), track->charts[static_cast<int>(level)].tiles.size());

    RoundRequest r;
    r.songId = track->songId;
    r.mode = PlayMode::Normal;
    r.printJson = false;
    const RoundResult result = PlayRound(r);
    SCOPED_TRACE(RoundResultJson(result));
    EXPECT_EQ(result.outcome, "win");
    EXPECT_EQ(result.stars, 3);
    EXPECT_EQ(result.miss, 0);
    EXPECT_EQ(result.perfect + result.great + result.good, static_cast<int>(song.NoteCount()));
    // The best score went under the song's own key, not a built-in id.
    EXPECT_EQ(song.normalScore, result.score);
    EXPECT_EQ(SongData::Instance().Find(index)->normalScore, 0);
}

INSTANTIATE_TEST_SUITE_P(Imported, ImportedRound,
                         ::testing::Combine(::testing::ValuesIn(SongsToPlay()),
                                            ::testing::Values(ChartLevel::Easy, ChartLevel::Medium, ChartLevel::Hard)),
                         [](const auto& info) {
                             return std::string(ChartLevelName(std::get<1>(info.param))) + "Song" +
                                    std::to_string(std::get<0>(info.param));
                         });

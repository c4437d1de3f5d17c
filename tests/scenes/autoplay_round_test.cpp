#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include <string>
#include <tuple>

#include "data/song_data.h"
#include "gameplay/auto_player.h"
#include "gameplay/game_controller.h"
#include "gameplay/play_fixture.h"
#include "gameplay/round_recorder.h"
#include "app/round_runner.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "play_screen/play_ui_controller.h"
#include "scenes/play_values.h"

namespace {

// Whole rounds as `tamboro --play-song` plays them: the menu's way into the play scene, the bot
// tapping the real buttons and aiming with one finger, the music mixed headless in step.
class AutoplayRound : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        RegisterPlayScene();
    }
    static RoundResult Play(int song, PlayMode mode, int loops = 3) {
        RoundRequest r;
        r.songId = song;
        r.mode = mode;
        r.loops = loops;
        r.printJson = false;
        return PlayRound(r);
    }
};

// Songs by id and mode, one round each, so the rounds run side by side under ctest.
class EverySong : public AutoplayRound, public ::testing::WithParamInterface<std::tuple<int, PlayMode>> {};
// Test names are made before any world boots, so the built-in catalog is counted straight from
// its file; a test below checks that the count agrees with the loaded catalog.
int BuiltInSongCount() {
    std::ifstream in(std::string(TB_GENERATED_DIR) + "/SongData.json");
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    return doc.is_object() && doc.contains("songInfos") ? static_cast<int>(doc["songInfos"].size()) : 0;
}

TEST_F(AutoplayRound, EveryBuiltInSongIsCovered) {
    EXPECT_GE(SongData::Instance().Count(), 10);
    EXPECT_EQ(SongData::Instance().Count(), BuiltInSongCount());
}

TEST_P(EverySong, TheBotWinsWithThreeStarsAndNoMiss) {
    const auto [id, mode] = GetParam();
    const RoundResult r = Play(id, mode);
    const SongInfo& song = *SongData::Instance().Find(id);
    SCOPED_TRACE(RoundResultJson(r));
    EXPECT_EQ(r.outcome, "win");
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(r.miss, 0);
    EXPECT_EQ(r.perfect + r.great + r.good, static_cast<int>(song.NoteCount()));
    EXPECT_EQ(r.livesLeft, 3);
    EXPECT_EQ(r.score, 100 * r.perfect + 50 * r.great + 25 * r.good);
    // Every coin of the run caught, and the end marker: 3 each.
    EXPECT_EQ(r.coins, 39);
    // Hard mode plays the same song faster: as much of it is heard.
    EXPECT_NEAR(r.songSeconds, song.noteLength / 1000.0, 1.0);
    EXPECT_EQ(mode == PlayMode::Normal ? song.normalScore : song.hardScore, r.score);
}

INSTANTIATE_TEST_SUITE_P(Songs, EverySong,
                         ::testing::Combine(::testing::Range(0, BuiltInSongCount()),
                                            ::testing::Values(PlayMode::Normal, PlayMode::Hard)),
                         [](const auto& info) {
                             return std::string(ModeName(std::get<1>(info.param))) + "Song" +
                                    std::to_string(std::get<0>(info.param));
                         });

TEST_F(AutoplayRound, EndlessSpeedsUpEachPassWithTheMusicAndStopsAfterItsLoops) {
    const RoundResult r = Play(2, PlayMode::Endless, 3);
    SCOPED_TRACE(RoundResultJson(r));
    EXPECT_EQ(r.outcome, "stopped");
    EXPECT_EQ(r.loops, 3);
    EXPECT_EQ(r.miss, 0);
    EXPECT_EQ(r.livesLeft, 1);
    auto* recorder = Engine::SceneManager::GetActiveScene().FindComponent<RoundRecorder>(false);
    ASSERT_NE(recorder, nullptr);
    ASSERT_EQ(recorder->speedUps.size(), 3u);
    const float expected[] = {1.2f, 1.4f, 1.6f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(recorder->speedUps[k].speed, expected[k] * PlayValues::baseSpeed, 1e-5f);
        EXPECT_NEAR(recorder->speedUps[k].pitch, expected[k], 1e-5f);
        EXPECT_NEAR(recorder->speedUps[k].heardPitch, expected[k], 1e-5f);
    }
    // Three passes of the song were heard, the music looping under the lane.
    const double length = SongData::Instance().Find(2)->noteLength / 1000.0;
    EXPECT_NEAR(r.songSeconds, 3.0 * length, 1.0);
    auto* gc = Engine::SceneManager::GetActiveScene().FindComponent<GameController>(false);
    ASSERT_NE(gc, nullptr);
    EXPECT_TRUE(gc->MusicSource()->isPlaying());
}

TEST_F(AutoplayRound, TheBotRevivesOnAContinueOfferAndPlaysOn) {
    // Endless has one life: a miss forced on the bot brings the continue offer.
    AutoPlaySettings::Current().enabled = true;
    RoundRequest r;
    r.songId = 1;
    r.mode = PlayMode::Endless;
    r.loops = 1;
    r.printJson = false;
    bool forced = false;
    r.stepFrame = [&forced] {
        Engine::World::Step(1.0 / 60.0);
        auto* gc = Engine::SceneManager::GetActiveScene().FindComponent<GameController>(false);
        if (!forced && gc && gc->isPlaying && Engine::Time::time() > 20.0) {
            Observer::EventDispatcher::Instance().PostEvent(Observer::EventID::OnPlayerMiss);
            forced = true;
        }
    };
    const RoundResult result = PlayRound(r);
    SCOPED_TRACE(RoundResultJson(result));
    ASSERT_TRUE(forced);
    EXPECT_EQ(result.outcome, "stopped");
    auto* bot = Engine::SceneManager::GetActiveScene().FindComponent<AutoPlayer>(false);
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->Revives(), 1);
    EXPECT_EQ(result.miss, 1);
    EXPECT_EQ(result.livesLeft, 1);
}

}  // namespace

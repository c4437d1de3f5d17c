// Once a round is under way its frames make no heap allocation: the lane, the HUD and its
// effects, the panels, the bot's finger and the music and gun sounds mixed headless. This
// program counts operator new on the game's thread over the middle of a whole round.
#include <gtest/gtest.h>

#include "data/song_data.h"
#include "gameplay/game_controller.h"
#include "gameplay/play_fixture.h"
#include "app/round_runner.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "play_screen/play_ui_controller.h"
#include "scenes/play_scene.h"
#include "support/allocation_counter.h"

namespace {

class SteadyAllocation : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        RegisterPlayScene();
    }
};

int LongestSong() {
    const SongData& songs = SongData::Instance();
    int best = 0;
    for (int i = 0; i < songs.Count(); ++i)
        if (songs.Find(i)->noteLength > songs.Find(best)->noteLength) best = i;
    return best;
}

TEST_F(SteadyAllocation, TheMiddleOfAHardRoundAllocatesNothing) {
    const int song = LongestSong();
    // Song seconds heard: from well after the first tiles and effects until a few seconds before
    // the chart ends (what comes after, the coin run and the outcome panels, may allocate).
    const double from = 10.0;
    const double until = static_cast<double>(SongData::Instance().Find(song)->noteLength) / 1000.0 - 5.0;
    ASSERT_GT(until - from, 30.0);

    Engine::Ref<GameController> gc;
    long counted = 0, frames = 0;
    RoundRequest r;
    r.songId = song;
    r.mode = PlayMode::Hard;
    r.printJson = false;
    r.stepFrame = [&] {
        if (!gc) gc = Engine::SceneManager::FindObjectOfType<GameController>();
        const Engine::AudioSource* music = gc ? gc->MusicSource() : nullptr;
        const double heard = music ? music->time() : 0.0;
        if (heard < from || heard >= until) {
            Engine::World::Step(1.0 / 60.0);
            return;
        }
        AllocationCounter::Probe probe;
        Engine::World::Step(1.0 / 60.0);
        counted += probe.Count();
        ++frames;
    };
    const RoundResult result = PlayRound(r);

    SCOPED_TRACE(RoundResultJson(result));
    EXPECT_EQ(result.outcome, "win");
    EXPECT_GT(frames, 1800);
    EXPECT_GT(result.perfect, 100);
    EXPECT_EQ(counted, 0) << "heap allocations in " << frames << " frames of the round's middle";
}

// What the bot never does: greats, goods and misses. Each judgement's effects (its pop, its
// burst, the combo, the gun sound) allocate nothing once they have been shown.
TEST_F(SteadyAllocation, EveryJudgementsEffectsAllocateNothingOnceShown) {
    const PlaySceneObjects s = OpenPlay(0);
    ASSERT_NE(s.playUI, nullptr);
    s.playUI->StartPlay();
    Frames(2);
    const auto judgeEach = [] {
        for (int judgement : {0, 1, 2}) {
            Post(Observer::EventID::OnPlayerShoot, judgement);
            Frames(20);
        }
        Post(Observer::EventID::OnPlayerMiss);
        Frames(70);  // past the pops' fade and the second in which a further miss is not counted
    };
    judgeEach();
    long counted = 0;
    {
        AllocationCounter::Probe probe;
        judgeEach();
        counted = probe.Count();
    }
    EXPECT_EQ(s.gameController->CurrentLife(), 1) << "both misses counted";
    EXPECT_EQ(counted, 0);
}

}  // namespace

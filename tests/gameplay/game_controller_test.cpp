/*
 * Opens the play scene for song 0 without its HUD and checks where GameController puts tiles, how
 * it keeps lane speed and music pitch together, and how misses, pauses and continues stop and
 * restart the lane. A test sets the song's chart first, opens the scene, chooses a mode, calls
 * Starting to lay out the tiles, and calls Play if the lane has to move. Results come back through
 * the object pools, the controller's getters and the events logged by Record, while Post supplies
 * misses, pauses and resumes by hand.
 */
#include "gameplay/game_controller.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/object_pool_extensions.h"
#include "gameplay/input_handler.h"
#include "gameplay/play_fixture.h"
#include "gameplay/round_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "scenes/play_templates.h"
#include "scenes/play_values.h"

namespace {

using GameCommon::ObjectPoolExtensions;
using Observer::EventID;

// Holds the opened controller and lane for the helpers below. A test that calls OpenPlay itself
// has to set gc and lane before it uses OnLane or TopY.
class ChartTest : public PlayTest {
protected:
    // Song 0 with five notes at 30, 40, ... s of a two-minute chart over a two-minute clip.
    PlaySceneObjects OpenTwoMinuteChart() {
        SetChart(0, 120000, {{30000, 0.5f}, {40000, -0.5f}, {50000}, {60000}, {70000}},
                 SilentClip("two_minutes", 120.0));
        PlaySceneObjects s = OpenPlay(0, false);
        gc = s.gameController;
        lane = s.fallingNote;
        OneUnitPerSecond(*gc);
        return s;
    }
    // The examples here take the lane at one unit per second of song, and an endless pass 0.2
    // faster; the play scene's own scale is checked with the scene.
    static void OneUnitPerSecond(GameController& g) {
        // With a base of 1 a tile's height reads as seconds of song and the modes read as factors:
        // hard gives 1.5, the second endless pass 1.2.
        g.baseSpeed = 1.f;
        g.speedPlus = 0.2f;
    }
    // The lane's children of a template, lowest first.
    std::vector<Engine::SceneObject*> OnLane(const Engine::Template& t) const {
        std::vector<Engine::SceneObject*> spawned;
        ObjectPoolExtensions::GetSpawned(t, spawned);
        // GetSpawned works per template, not per lane, so copies that hang elsewhere or are
        // inactive are dropped here.
        std::erase_if(spawned, [&](Engine::SceneObject* o) { return o->parent() != lane || !o->activeInHierarchy(); });
        std::sort(spawned.begin(), spawned.end(), [](auto* a, auto* b) {
            return a->transform().localPosition.y < b->transform().localPosition.y;
        });
        return spawned;
    }
    float TopY(const Engine::Template& t) const {
        auto tiles = OnLane(t);
        // An empty lane gives -1, so a missing tile fails the caller's comparison instead of
        // calling back() on an empty list.
        return tiles.empty() ? -1.f : tiles.back()->transform().localPosition.y;
    }

    GameController* gc = nullptr;
    Engine::SceneObject* lane = nullptr;
    const PlayTemplates& templates = PlayTemplates::Get();
};

TEST_F(ChartTest, NotesLieAlongTheLaneByTheirPlaceInTheSongAndEachPassOneSongFurther) {
    OpenTwoMinuteChart();
    // Cleared before Starting places the tiles, so that heights are the note times alone: 30000 ms
    // lies at 30.
    gc->startPos = 0.f;
    gc->EndLessMode();
    gc->Starting();
    auto tiles = OnLane(templates.cube);
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_FLOAT_EQ(tiles[0]->transform().localPosition.y, 30.f);
    EXPECT_FLOAT_EQ(tiles[4]->transform().localPosition.y, 70.f);
    // Sideways a note lies at 0.45 times its chart position with the sign kept: 0.5 gives 0.225.
    EXPECT_FLOAT_EQ(tiles[0]->transform().localPosition.x, 0.5f * 0.5f * 0.9f);
    EXPECT_FLOAT_EQ(tiles[1]->transform().localPosition.x, -0.5f * 0.5f * 0.9f);

    // The pass is laid out: the next arrival starts the next one, a song length further.
    gc->SpawnNote();
    Frames(2);
    EXPECT_EQ(gc->CurrentLoop(), 1);
    // The nextCube tile lies at one song length, 120, and the new pass's first note at 120 + 30 =
    // 150. A top tile at 150 also shows that no later note is out yet.
    EXPECT_FLOAT_EQ(TopY(templates.nextCube), 120.f);
    EXPECT_FLOAT_EQ(TopY(templates.cube), 150.f);
}

TEST_F(ChartTest, SceneOffsetAndLatencyShiftEveryTile) {
    Manager().musicAdjustment = 0.25f;
    OpenTwoMinuteChart();
    gc->EasyMode();
    gc->Starting();
    EXPECT_FLOAT_EQ(OnLane(templates.cube)[0]->transform().localPosition.y, 30.f + PlayValues::startPos + 0.25f);
}

TEST_F(ChartTest, HardModeKeepsThePlacesAndRaisesSpeedAndPitchTogether) {
    OpenTwoMinuteChart();
    gc->HardMode();
    EXPECT_FLOAT_EQ(gc->speed, 1.5f);
    EXPECT_FLOAT_EQ(gc->pitch, 1.5f);
    ASSERT_NE(gc->MusicSource(), nullptr);
    EXPECT_FLOAT_EQ(gc->MusicSource()->pitch(), 1.5f);
    gc->Starting();
    // The faster mode leaves the tile where it was: at speed 1.5 the lane covers 30 units in 20 s,
    // and music at pitch 1.5 reaches its 30th second at the same moment.
    EXPECT_FLOAT_EQ(OnLane(templates.cube)[0]->transform().localPosition.y, 30.f + PlayValues::startPos);
    gc->EasyMode();
    EXPECT_FLOAT_EQ(gc->MusicSource()->pitch(), 1.f);
}

TEST_F(ChartTest, EndlessPassesSpeedUpByAFifthUpToThreeTimesWithTheMusic) {
    // Five centred notes in a three-second song: the aim never moves and every tile is perfect.
    SetChart(0, 3000, {{400}, {900}, {1400}, {1900}, {2400}}, SilentClip("three_seconds", 3.0));
    Manager().isTest = true;
    PlaySceneObjects s = OpenPlay(0, false);
    OneUnitPerSecond(*s.gameController);
    auto& recorder = Engine::SceneObject::Create("Recorder").AddComponent<RoundRecorder>();
    recorder.gameController = s.gameController;
    s.gameController->EndLessMode();
    s.gameController->Starting();
    s.gameController->Play();
    auto& misses = Record(EventID::OnPlayerMiss);
    while (recorder.speedUps.size() < 12 && Engine::Time::time() < 120.0) Frames(1);

    // The wait above also gives up at 120 s of game time, so a round that stops speeding up fails
    // here instead of looping for ever.
    ASSERT_EQ(recorder.speedUps.size(), 12u);
    EXPECT_EQ(misses.size(), 0u);
    float previous = 1.f, previousPitch = 1.f;
    for (size_t k = 0; k < recorder.speedUps.size(); ++k) {
        const auto& step = recorder.speedUps[k];
        // k = 0 gives 1.2 and k = 9 reaches 3. The last two steps would be 3.2 and 3.4 without the
        // cap, which is why twelve are collected.
        EXPECT_NEAR(step.speed, std::min(1.f + 0.2f * static_cast<float>(k + 1), 3.f), 1e-5f) << "pass " << k + 1;
        EXPECT_NEAR(step.pitch / previousPitch, step.speed / previous, 1e-5f);
        EXPECT_FLOAT_EQ(step.heardPitch, step.pitch);
        previous = step.speed;
        previousPitch = step.pitch;
    }
}

TEST_F(ChartTest, AMissWithinASecondOfACountedMissCostsNoLife) {
    OpenTwoMinuteChart();
    gc->EasyMode();
    gc->Starting();
    ASSERT_EQ(gc->CurrentLife(), 3);
    Post(EventID::OnPlayerMiss);
    EXPECT_EQ(gc->CurrentLife(), 2);
    RunFor(0.5);
    Post(EventID::OnPlayerMiss);
    EXPECT_EQ(gc->CurrentLife(), 2);
    // The next miss comes about 1.5 s after the one that cost a life, so the grace second is over.
    RunFor(1.0);
    Post(EventID::OnPlayerMiss);
    EXPECT_EQ(gc->CurrentLife(), 1);
}

TEST_F(ChartTest, TheLastLifeStopsTheLaneAndEveryContinueCanReachItAgain) {
    OpenTwoMinuteChart();
    auto& nearDeath = Record(EventID::OnPlayerNearDeath);
    gc->EasyMode();
    gc->Starting();
    gc->Play();
    // The 1.1 s after each miss outlasts the grace second, so three misses take all three lives.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(nearDeath.size(), 0u);
        Post(EventID::OnPlayerMiss);
        RunFor(1.1);
    }
    EXPECT_EQ(nearDeath.size(), 1u);
    EXPECT_EQ(gc->speed, 0.f);
    EXPECT_TRUE(gc->isPlaying);

    Post(EventID::OnPlayerContinue);
    EXPECT_EQ(gc->CurrentLife(), 1);
    // A continue puts the lane's children at x = 0, in line with the aim, which the same event
    // centres.
    for (const auto& child : lane->children()) EXPECT_EQ(child->transform().localPosition.x, 0.f) << child->name;
    EXPECT_EQ(gc->speed, 0.f);
    Post(EventID::OnPlayerResume);
    EXPECT_FLOAT_EQ(gc->speed, 1.f);
    // The loop's last 1.1 s has already used up the grace, so this miss counts at once and takes
    // the one life given back.
    Post(EventID::OnPlayerMiss);
    EXPECT_EQ(nearDeath.size(), 2u);
}

TEST_F(ChartTest, APauseWhileTheLaneWaitsForTheHandStillLetsItRunAgain) {
    OpenTwoMinuteChart();
    gc->HardMode();
    gc->Starting();
    gc->Play();
    for (int k = 0; k < 3; ++k) {
        Post(EventID::OnPlayerMiss);
        RunFor(1.1);
    }
    Post(EventID::OnPlayerContinue);
    // This pause lies on top of the wait left by the continue. The first resume only returns to
    // that wait; the second starts the lane.
    Post(EventID::OnPlayerPause);
    Post(EventID::OnPlayerResume);  // the pause panel's resume
    Post(EventID::OnPlayerResume);  // the hand button
    EXPECT_FLOAT_EQ(gc->speed, 1.5f);
}

TEST_F(ChartTest, APausedLaneHoldsEveryTileWhereItIs) {
    OpenTwoMinuteChart();
    auto& shots = Record(EventID::OnPlayerShoot);
    auto& misses = Record(EventID::OnPlayerMiss);
    gc->EasyMode();
    gc->Starting();
    gc->Play();
    // Stops just short of the first note at 30 s. The 40 s pause below is longer than the time
    // left to the first two notes, so a lane that kept moving would show up as judged tiles.
    RunFor(29.8);
    Post(EventID::OnPlayerPause);
    const float y = lane->transform().position().y;
    RunFor(40.0);
    EXPECT_EQ(lane->transform().position().y, y);
    EXPECT_EQ(shots.size() + misses.size(), 0u);
    Post(EventID::OnPlayerResume);
    RunFor(1.0);
    // One second at one unit per second, with a tolerance slightly above one frame's travel of 1 /
    // 60.
    EXPECT_NEAR(lane->transform().position().y, y - 1.f, 0.02f);
    EXPECT_EQ(shots.size() + misses.size(), 1u);
}

TEST_F(ChartTest, TheEndMarkerAndCoinRunArePlacedOncePerRound) {
    OpenTwoMinuteChart();
    gc->EasyMode();
    gc->Starting();
    // Starting has placed all five notes, so the first call puts down the end marker and the other
    // five must not add another.
    for (int k = 0; k < 6; ++k) gc->SpawnNote();
    EXPECT_TRUE(gc->isEndSpawned);
    ASSERT_EQ(OnLane(templates.endCube).size(), 1u);
    // The marker lies at the song length with no startPos added, and the coins coinDistant beyond
    // it.
    EXPECT_FLOAT_EQ(OnLane(templates.endCube)[0]->transform().localPosition.y, 120.f);
    ASSERT_EQ(OnLane(templates.coinContainer).size(), 1u);
    EXPECT_FLOAT_EQ(OnLane(templates.coinContainer)[0]->transform().localPosition.y, 120.f + gc->coinDistant);
}

TEST_F(ChartTest, ALoopEndingOnAStoppedLaneStillSpeedsTheNextPassUp) {
    // The pass's last tile takes the only life: the lane is stopped when the loop resets.
    OpenTwoMinuteChart();
    gc->EndLessMode();
    gc->Starting();
    gc->Play();
    Post(EventID::OnPlayerMiss);
    ASSERT_EQ(gc->speed, 0.f);
    gc->SpawnNote();
    Frames(3);
    Post(EventID::OnPlayerContinue);
    Post(EventID::OnPlayerResume);
    gc->SpeedUp();
    // The step is added to the running speed kept through the halt, 1 + 0.2. Counted from the
    // stopped lane's 0 it would give only 0.2.
    EXPECT_NEAR(gc->speed, 1.2f, 1e-6f);
    EXPECT_NEAR(gc->pitch, 1.2f, 1e-6f);
}

TEST_F(ChartTest, TilesArrivingWhileAPassResetsStillPlaceTheirNotes) {
    OpenTwoMinuteChart();
    gc->EndLessMode();
    gc->Starting();
    gc->SpawnNote();  // starts the next pass
    gc->SpawnNote();  // a second arrival in the same frame
    Frames(2);
    EXPECT_EQ(gc->CurrentLoop(), 1);
    // Neither arrival is lost: two notes of the new pass are out, the second at 120 + 40 plus
    // startPos.
    EXPECT_EQ(gc->CurrentNote(), 2);
    EXPECT_FLOAT_EQ(TopY(templates.cube), 120.f + 40.f + PlayValues::startPos);
}

TEST_F(ChartTest, InvisibleTilesAreJudgedAndCarryTheChartToItsEnd) {
    SetChart(0, 6000, {{500}, {1000, 0.f, 10}, {1500}, {2000, 0.f, 10}, {2500}, {3000, 0.f, 10}, {3500}},
             SilentClip("six_seconds", 6.0));
    Manager().isTest = true;
    PlaySceneObjects s = OpenPlay(0, false);
    auto& shots = Record(EventID::OnPlayerShoot);
    auto& takeCoin = Record(EventID::OnPlayerTakeCoin);
    s.gameController->EasyMode();
    s.gameController->Starting();
    s.gameController->Play();
    RunFor(6.5);
    // The three notes of kind 10 must be judged like the other four, or the count falls short of
    // seven.
    EXPECT_EQ(shots.size(), 7u);
    EXPECT_EQ(takeCoin.size(), 1u);
}

}  // namespace

namespace {

// The whole round without any HUD: the chart player's own round holds what was played.
TEST_F(ChartTest, ARoundPlaysToItsWinWithoutAHudAndItsRoundHoldsTheResult) {
    SetChart(0, 4000, {{500}, {1000}, {1500}, {2000}, {2500}, {3000}}, SilentClip("four_seconds", 4.0));
    Manager().isTest = true;  // every tile in the lane's middle: six perfect shots
    PlaySceneObjects s = OpenPlay(0, false);
    ASSERT_EQ(s.playUI, nullptr);
    auto& wins = Record(EventID::OnPlayerWin);
    auto& stars = Record(EventID::OnStar);
    GameController& chart = *s.gameController;
    chart.EasyMode();
    chart.Starting();
    chart.Play();
    // At 60 frames a second this allows 30 s for a four-second song and leaves at the first win.
    for (int i = 0; i < 60 * 30 && wins.size() == 0; ++i) Frames(1);
    ASSERT_EQ(wins.size(), 1u);
    const RoundModel& round = chart.Round();
    EXPECT_EQ(round.GetOutcome(), RoundModel::Outcome::Won);
    EXPECT_EQ(round.Count(RoundModel::Perfect), 6);
    EXPECT_EQ(round.Score(), 600);
    EXPECT_EQ(round.Combo(), 6);
    EXPECT_EQ(round.Stars(), 3);
    EXPECT_EQ(stars.size(), 3u);
    EXPECT_GT(round.Coins(), 0);
    EXPECT_TRUE(round.IsNewBest());
    EXPECT_EQ(SongData::Instance().Find(0)->normalScore, 600);
    // The round model's test expects an aim of 0 in bin (kAimBins - 1) / 2, which equals this
    // index only while kAimBins is odd.
    EXPECT_EQ(round.AimHistogram()[RoundModel::kAimBins / 2], 6) << "every tile met the cross-hair's middle";
}

// A clip shorter than its chart (a truncated or replaced file) must not squeeze the chart: the
// notes keep the chart's own times and the song ends at the later of the two.
TEST_F(ChartTest, AShortClipUnderALongChartKeepsTheChartsTimes) {
    Engine::LogCapture log;
    SetChart(0, 10000, {{1000}, {3000}, {5000}, {7000}, {9000}}, SilentClip("two_seconds", 2.0));
    PlaySceneObjects s = OpenPlay(0, false);
    gc = s.gameController;
    OneUnitPerSecond(*gc);
    lane = s.fallingNote;
    gc->startPos = 0.f;
    gc->EasyMode();
    gc->Starting();
    auto tiles = OnLane(templates.cube);
    ASSERT_EQ(tiles.size(), 5u);
    EXPECT_FLOAT_EQ(tiles[0]->transform().localPosition.y, 1.f);
    // Scaled down to the clip, the last note would lie at 9 / 10 * 2 = 1.8.
    EXPECT_FLOAT_EQ(tiles[4]->transform().localPosition.y, 9.f);
    EXPECT_FLOAT_EQ(gc->ChartLength(), 10.f);
    EXPECT_FLOAT_EQ(gc->SongLength(), 10.f);
    EXPECT_TRUE(log.Contains("decodes to 2.000 s, shorter than its chart (10.000 s)"));

    // All notes placed: the end marker lies at the chart's end, not the clip's.
    gc->SpawnNote();
    EXPECT_FLOAT_EQ(TopY(templates.endCube), 10.f);
}

// A clip longer than the chart ends the song later; the notes still keep their times.
TEST_F(ChartTest, ALongClipEndsTheSongAtItsOwnEnd) {
    SetChart(0, 4000, {{500}, {1000}, {1500}, {2000}, {2500}}, SilentClip("six_seconds", 6.0));
    PlaySceneObjects s = OpenPlay(0, false);
    gc = s.gameController;
    OneUnitPerSecond(*gc);
    lane = s.fallingNote;
    gc->startPos = 0.f;
    gc->EasyMode();
    gc->Starting();
    // Stretched to the clip, the last note would move from 2.5 to 3.75.
    EXPECT_FLOAT_EQ(TopY(templates.cube), 2.5f);
    EXPECT_FLOAT_EQ(gc->SongLength(), 6.f);
}

}  // namespace

/*
 * Checks how things arriving at the gun line are judged: tiles by sideways distance from the
 * cross-hair, coins by the gun's range, and the end and loop markers by what they switch. Each
 * test sets the aim or playing state, places a pooled template just above the line, lets simulated
 * time run and then reads the recorded events and the controller's state.
 */
#include "gameplay/check_box.h"

#include <gtest/gtest.h>

#include "foundation/object_pool_extensions.h"
#include "gameplay/ball.h"
#include "gameplay/input_handler.h"
#include "gameplay/play_fixture.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "scenes/play_templates.h"

namespace {

using GameCommon::ObjectPoolExtensions;
using Observer::EventID;

class HitTest : public PlayTest {
protected:
    bool WithAudio() const override { return false; }

    void SetUp() override {
        PlayTest::SetUp();
        // The chart's own tiles lie far up the lane: only what a test places arrives.
        SetChart(0, 1000000, {{600000}, {650000}, {700000}, {750000}, {800000}});
        s = OpenPlay(0, false);
        // Fixed here because the distances in the tests are chosen around it, such as 0.3 and 0.31
        // for tiles and the 0.32 shift for coins.
        s.checkBox->gunRange = 0.3f;
        s.gameController->isPlaying = true;
    }

    // Takes x and y as world coordinates and subtracts the parent's position to get local ones:
    // with the parent at y -2, y 0.3 becomes local 2.3. This holds while the parent is neither
    // rotated nor scaled.
    Engine::SceneObject& Place(const Engine::Template& t, float x, float y = 0.3f) {
        Engine::SceneObject& obj = ObjectPoolExtensions::Spawn(t, &s.fallingNote->transform());
        obj.transform().localPosition = {x - s.fallingNote->transform().position().x,
                                         y - s.fallingNote->transform().position().y, 0.f};
        return obj;
    }
    // One frame runs so that the new offset is taken up before anything is placed.
    void AimAt(float x) {
        s.inputHandler->offsetX = x;
        Manager().SetStatePlaying();
        Frames(1);
    }

    PlaySceneObjects s;
    const PlayTemplates& templates = PlayTemplates::Get();
};

TEST_F(HitTest, JudgesATileByItsDistanceFromTheCrossHair) {
    // The side does not matter and the edge of the range still counts: 0.3 is a hit with judgement
    // 2, 0.31 is a miss.
    struct Case {
        float d;
        int judgement;  // -1: a miss
    } cases[] = {{0.f, 0}, {0.1f, 0}, {0.15f, 1}, {0.3f, 2}, {0.31f, -1}, {-0.31f, -1}, {-0.15f, 1}, {-0.3f, 2}};
    auto& shots = Record(EventID::OnPlayerShoot);
    auto& misses = Record(EventID::OnPlayerMiss);
    for (const Case& c : cases) {
        // Repeated for each case, so it starts in the playing state whatever the last judgement
        // did.
        AimAt(0.f);
        shots.posts.clear();
        misses.posts.clear();
        Place(templates.cube, c.d);
        RunFor(0.5);
        if (c.judgement < 0) {
            EXPECT_EQ(misses.size(), 1u) << c.d;
            EXPECT_EQ(shots.size(), 0u) << c.d;
        } else {
            ASSERT_EQ(shots.size(), 1u) << c.d;
            EXPECT_EQ(shots.posts[0].AsInt(), c.judgement) << c.d;
            EXPECT_EQ(misses.size(), 0u) << c.d;
        }
    }
}

TEST_F(HitTest, EveryJudgedTileIsBackInItsPoolAndPlacesTheNextNote) {
    AimAt(0.f);
    const int before = s.gameController->CurrentNote();
    Engine::SceneObject& tile = Place(templates.cube, 0.f);
    RunFor(0.5);
    // The reference is still usable because a judged tile is deactivated and pooled, not
    // destroyed.
    EXPECT_FALSE(tile.activeSelf());
    EXPECT_FALSE(ObjectPoolExtensions::IsSpawned(&tile));
    EXPECT_EQ(s.gameController->CurrentNote(), before + 1);
}

TEST_F(HitTest, CoinsCountWithinTheGunsRangeAndMissedOnesStillPay) {
    AimAt(0.f);
    auto& coins = Record(EventID::OnPlayerHitCoin);
    Engine::SceneObject& run = Place(templates.coinContainer, 0.f);
    // Moved as a whole: the first coin right of the range, the rest far outside it.
    run.transform().localPosition.x += 0.32f;
    Engine::SceneObject* first = run.Find("Coin0");
    ASSERT_NE(first, nullptr);
    const float x0 = first->transform().position().x;
    RunFor(0.4);
    ASSERT_GE(coins.size(), 1u);
    // Guards the setup: if the template's first coin sat further left, it would be in range and
    // the checks below would prove nothing.
    ASSERT_GT(x0, 0.3f);
    // The event is posted even for a coin out of range, with false as its value; the coin
    // disappears but the particle effect stays off.
    EXPECT_FALSE(coins.posts[0].AsBool());
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(s.ball->gameObject().Find("Coin")->GetComponent<Engine::ParticleSystem>()->IsAlive());

    // Back in line with the aim, so the coins still to come are hits and the latest event carries
    // true.
    run.transform().localPosition.x -= 0.32f;
    RunFor(0.4);
    ASSERT_GE(coins.size(), 2u);
    EXPECT_TRUE(coins.posts.back().AsBool());
    EXPECT_TRUE(s.ball->gameObject().Find("Coin")->GetComponent<Engine::ParticleSystem>()->IsAlive());
}

TEST_F(HitTest, TheEndMarkerSwitchesToTheCoinRunAndTheFinishWins) {
    auto& takeCoin = Record(EventID::OnPlayerTakeCoin);
    auto& coins = Record(EventID::OnPlayerHitCoin);
    auto& wins = Record(EventID::OnPlayerWin);
    Manager().SetStatePlaying();
    Place(templates.endCube, 0.f);
    RunFor(0.5);
    EXPECT_EQ(takeCoin.size(), 1u);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_TRUE(coins.posts[0].AsBool());
    EXPECT_FLOAT_EQ(s.gameController->speed, s.gameController->coinSpeed);

    // Placed only after the marker has switched the lane, so the whole run falls at coinSpeed.
    Engine::SceneObject& run = Place(templates.coinContainer, 0.f);
    Engine::SceneObject* finish = run.Find("Finish");
    ASSERT_NE(finish, nullptr);
    // Distance over speed plus half a second of margin: a finish 12 units up at speed 4 gets 3.5
    // seconds.
    RunFor(finish->transform().localPosition.y / s.gameController->coinSpeed + 0.5);
    EXPECT_EQ(wins.size(), 1u);
    EXPECT_EQ(Manager().gameState, GameState::Win);
    EXPECT_FALSE(s.gameController->isPlaying);
}

TEST_F(HitTest, TheLoopMarkerSpeedsTheLaneUp) {
    s.gameController->EndLessMode();
    s.gameController->isPlaying = true;
    auto& coins = Record(EventID::OnPlayerHitCoin);
    // The chart's five notes placed, the next arrival resets the pass and sets the next speed.
    for (int k = 0; k < 6; ++k) s.gameController->SpawnNote();
    Frames(2);
    // The speed expected at the end belongs to loop 1: a base speed of 5 would become 6.
    ASSERT_EQ(s.gameController->CurrentLoop(), 1);
    Place(templates.nextCube, 0.f);
    RunFor(0.5);
    ASSERT_GE(coins.size(), 1u);
    EXPECT_TRUE(coins.posts.back().AsBool());
    // A fifth of the normal speed faster, on the scene's lane scale.
    EXPECT_NEAR(s.gameController->speed, 1.2f * s.gameController->baseSpeed, 1e-5f);
}

}  // namespace

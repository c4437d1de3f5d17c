/*
 * Checks the rules of a round on a bare RoundModel, with no scene, clock or events: scoring and
 * combo, lives and the grace after a miss, halts and resumes, star marks and the aim histogram.
 * The tests call the model's methods directly, in the order a round would bring them.
 */
#include "gameplay/round_model.h"

#include <gtest/gtest.h>

namespace {

// Chooses the mode before beginning the round. The length of 120 is what the progress values below
// are measured against.
RoundModel Started(float speed = 1.f, int lives = 3) {
    RoundModel r;
    r.SelectMode(speed, lives);
    r.Begin(120.f);
    return r;
}

TEST(RoundModel, ShotsScoreByJudgementAndMissesOnlyBreakTheComboWhenCounted) {
    RoundModel r = Started();
    // Judgement 0 scores 100, 1 and 2 bring 75 between them, and 7 adds nothing.
    for (int j : {0, 1, 2, 7}) r.Shoot(j);
    EXPECT_EQ(r.Score(), 175) << "a judgement outside the three scores nothing";
    EXPECT_EQ(r.Combo(), 4) << "but still raises the combo";
    EXPECT_TRUE(r.CountMiss());
    // Called only after CountMiss has returned true. The refused miss further down has no such
    // call, so the miss count stays at 1.
    r.RecordMiss();
    EXPECT_EQ(r.Combo(), 0);
    EXPECT_EQ(r.Lives(), 2);
    r.Shoot(0);
    r.SetMissGrace(true);
    EXPECT_FALSE(r.CountMiss());
    EXPECT_EQ(r.Combo(), 1) << "a miss in the grace second keeps the combo";
    EXPECT_EQ(r.Lives(), 2);
    EXPECT_EQ(r.BestCombo(), 4);
    EXPECT_EQ(r.Count(RoundModel::Perfect), 2);
    EXPECT_EQ(r.Count(RoundModel::Miss), 1);
}

// Every way the lane can stand, and what each resume leads to.
TEST(RoundModel, HaltsKeepTheRunningSpeedAndAPauseResumesToWhatHeldTheLaneBeforeIt) {
    struct Step {
        const char* what;
        void (*act)(RoundModel&);
        float speed;
        RoundModel::Halt halt;
    };
    using H = RoundModel::Halt;
    // Each row acts on the state the previous one left, so their order matters. The two pauses
    // differ in what they cover: the first resumes to a running lane, the second to the wait for
    // the hand.
    const Step steps[] = {
        {"pause", [](RoundModel& r) { r.Stop(H::Paused); }, 0.f, H::Paused},
        {"resume", [](RoundModel& r) { r.Resume(); }, 1.5f, H::None},
        {"last life", [](RoundModel& r) { r.Stop(H::NearDeath); }, 0.f, H::NearDeath},
        {"revive", [](RoundModel& r) { r.Revive(); }, 0.f, H::WaitingHand},
        {"pause on the wait", [](RoundModel& r) { r.Stop(H::Paused); }, 0.f, H::Paused},
        {"resume from the pause", [](RoundModel& r) { r.Resume(); }, 0.f, H::WaitingHand},
        {"hand", [](RoundModel& r) { r.Resume(); }, 1.5f, H::None},
        {"stray resume", [](RoundModel& r) { r.Resume(); }, 1.5f, H::None},
    };
    RoundModel r = Started(1.5f);
    for (const Step& s : steps) {
        s.act(r);
        EXPECT_EQ(r.speed, s.speed) << s.what;
        EXPECT_EQ(r.HaltReason(), s.halt) << s.what;
    }
    EXPECT_EQ(r.Lives(), 1);
}

TEST(RoundModel, PauseIsRefusedOverTheContinueOfferAndAfterTheEnd) {
    RoundModel r = Started();
    EXPECT_TRUE(r.CanPause());
    r.Stop(RoundModel::Halt::NearDeath);
    EXPECT_FALSE(r.CanPause());
    r.Revive();
    EXPECT_TRUE(r.CanPause());
    r.End(RoundModel::Outcome::Lost, false);
    EXPECT_FALSE(r.CanPause());
}

TEST(RoundModel, ASpeedChangeOnAStandingLaneWaitsForTheResume) {
    RoundModel r = Started();
    r.Stop(RoundModel::Halt::Paused);
    r.SetRunningSpeed(2.f);
    EXPECT_EQ(r.speed, 0.f);
    r.Resume();
    EXPECT_EQ(r.speed, 2.f);
}

TEST(RoundModel, StarMarksComeOnceEachAndAJumpSkipsTheMarkBetween) {
    RoundModel r = Started();
    EXPECT_EQ(r.Progress(20.f), 0);
    // 85 of 120 is about 71 %, already in the second band, so 2 is returned and mark 1 is never
    // reported. Stars still ends at 3 because it follows the highest mark.
    EXPECT_EQ(r.Progress(85.f), 2);
    EXPECT_EQ(r.Progress(90.f), 0);
    EXPECT_EQ(r.Progress(119.5f), 0) << "99 % is still the second band";
    EXPECT_EQ(r.Progress(130.f), 3);
    EXPECT_EQ(r.ProgressValue(), 120.f);
    EXPECT_EQ(r.Progress(140.f), 0);
    EXPECT_EQ(r.Stars(), 3);
}

TEST(RoundModel, AimBinsSplitTheRangeAndPutMissesAtTheEdges) {
    const int last = RoundModel::kAimBins - 1;
    // The outer bins 0 and last are kept for aims beyond -1 and 1. Both limits belong to the inner
    // bins, so exactly 1 falls in last - 1.
    const struct {
        float aim;
        int bin;
    } cases[] = {{-5.f, 0}, {-1.01f, 0}, {-1.f, 1}, {0.f, last / 2}, {0.999f, last - 1},
                 {1.f, last - 1}, {1.2f, last}};
    for (const auto& c : cases) EXPECT_EQ(RoundModel::AimBin(c.aim), c.bin) << c.aim;
    RoundModel r = Started();
    r.RecordAim(-0.5f);
    r.RecordAim(3.f);
    EXPECT_EQ(r.AimHistogram()[static_cast<size_t>(RoundModel::AimBin(-0.5f))], 1);
    EXPECT_EQ(r.AimHistogram()[static_cast<size_t>(last)], 1);
}

}  // namespace

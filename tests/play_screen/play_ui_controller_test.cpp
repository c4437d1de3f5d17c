/*
 * Runs the play HUD against a live round and checks its texts, sprites and panels, along with the
 * round state behind them. SetUp loads the play scene, and most tests then call StartRound, which
 * taps through the mode panel as a player would. From there a test posts player events or moves
 * the lane by hand, and reads the result from the HUD, the outcome panels or the chart player.
 * Pointers to the HUD and the chart player belong to the scene last entered, so entering it again
 * replaces both.
 */
#include "play_screen/play_ui_controller.h"

#include "play_screen/round_fixture.h"

namespace {

using Observer::EventID;

class PlayUIControllerTest : public RoundTest {
protected:
    void SetUp() override {
        // The base has to run first: it registers the play scene under build 2, which
        // EnterPlayScene then loads. Until that load hud and gc are null.
        RoundTest::SetUp();
        EnterPlayScene();
    }
    // Steps no frame, so a check right after it relies on the HUD handling the event inside the
    // post.
    void Shoot(int judgement) { Post(EventID::OnPlayerShoot, judgement); }
    // The lane moves down as the song advances, so a distance of 85 is a local y of -85. The frame
    // afterwards lets the HUD read the new position.
    void SetProgress(float laneDistance) {
        gc->fallingNote->transform().localPosition.y = -laneDistance;
        Step(1);
    }
    // Returns a reference to one shared member that the next call overwrites. Compare the result
    // at once with a stored look, never with a second LookOf result.
    const ImageLook& LookOf(const Engine::Ref<Engine::Image>& image) {
        looked = {image->sprite, image->color};
        return looked;
    }
    ImageLook looked;
};

TEST_F(PlayUIControllerTest, TheSceneOpensOnTheModePanelWithNormalSelected) {
    EXPECT_TRUE(Shown(Hud("HudCanvas/ModePanel")));
    EXPECT_FALSE(Shown(Hud("HudCanvas/PlayPanel")));
    EXPECT_TRUE(Shown(Hud("HudCanvas/ModePanel/Modes/Normal/Selected")));
    EXPECT_FALSE(Shown(Hud("HudCanvas/ModePanel/Modes/Hard/Selected")));
    EXPECT_EQ(TextOf(hud->songName), "Song 0");
    EXPECT_EQ(TextOf(hud->highScore), "Best: 0");
}

TEST_F(PlayUIControllerTest, ModeButtonsShowThatModesBestAndStars) {
    SongInfo& song = *hud->songInfo;
    ASSERT_EQ(song.id, 0);
    // The HUD copies the bests when it starts; a fresh scene picks up new ones.
    song.hardScore = 4321;
    song.hardStar = 2;
    song.endlessStar = 3;
    // Replaces hud and gc, so the lookups below reach the new HUD, while the edits to the song
    // carry over.
    EnterPlayScene();
    Press(Hud("HudCanvas/ModePanel/Modes/Hard"));
    EXPECT_EQ(TextOf(hud->highScore), "Best: 4321");
    EXPECT_TRUE(Shown(Hud("HudCanvas/ModePanel/Modes/Hard/Selected")));
    EXPECT_FALSE(Shown(Hud("HudCanvas/ModePanel/Modes/Normal/Selected")));
    // Two stars light the slots 0 and 1 and leave slot 2 empty; sprite 1 is the reached look and
    // sprite 0 the empty one.
    EXPECT_EQ(LookOf(hud->hardStar[1]), hud->hardStarSprite[1]);
    EXPECT_EQ(LookOf(hud->hardStar[2]), hud->hardStarSprite[0]);
    // Each mode's row shows its own stars whichever mode is selected: endless has all three here
    // and normal none.
    EXPECT_EQ(LookOf(hud->endlessStar[2]), hud->endlessStarSprite[1]);
    EXPECT_EQ(LookOf(hud->normalStar[0]), hud->normalStarSprite[0]);
    EXPECT_FLOAT_EQ(gc->speed, 1.5f);
}

TEST_F(PlayUIControllerTest, StartAndPlayHandOverToTheRound) {
    StartRound();
    EXPECT_FALSE(Shown(Hud("HudCanvas/ModePanel")));
    EXPECT_TRUE(Shown(Hud("HudCanvas/PlayPanel")));
    EXPECT_FALSE(Shown(Hud("HudCanvas/Play")));
    EXPECT_EQ(GameManager::Instance()->gameState, GameState::Playing);
    EXPECT_FALSE(GameCommon::GameAdvertisment::CorvoAdvertisement::Calls().bannerVisible)
        << "the banner goes when the round starts";
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(Shown(&hud->lifes[static_cast<size_t>(k)]->gameObject()));
}

TEST_F(PlayUIControllerTest, JudgementsScoreTheirPointsAndEveryShotRaisesTheCombo) {
    StartRound();
    // The scores are running totals: judgement 0 adds 100, 1 adds 50 and 2 adds 25. Values outside
    // that range, 7 and -1, add no points and name no word, yet still count towards the combo.
    const struct {
        int judgement;
        int score;
        const char* pop;
    } shots[] = {{0, 100, "PerfectPop"},
                 {1, 150, "GreatPop"},
                 {2, 175, "GoodPop"},
                 {7, 175, nullptr},
                 {-1, 175, nullptr}};
    int combo = 0;
    for (const auto& s : shots) {
        Shoot(s.judgement);
        ++combo;
        EXPECT_EQ(hud->currentScore(), s.score) << s.judgement;
        EXPECT_EQ(hud->currentCombo(), combo) << s.judgement;
        EXPECT_EQ(TextOf(hud->comboText), std::to_string(combo));
        EXPECT_EQ(TextOf(hud->behindcurrentComboText), std::to_string(combo));
        if (s.pop) {
            EXPECT_TRUE(Shown(Hud(std::string("HudCanvas/PlayPanel/Judgements/") + s.pop))) << s.pop;
        }
    }
    EXPECT_EQ(TextOf(hud->currentScoreText), "175");
}

TEST_F(PlayUIControllerTest, ScoreDisplaySwitchesToThousandsAtTenThousand) {
    StartRound();
    // 99 shots of 100 points give 9900, just short of the switch to thousands.
    for (int i = 0; i < 99; ++i) Shoot(0);
    Shoot(1);
    Shoot(2);
    Shoot(2);  // 9900 + 50 + 50 = 10000
    EXPECT_EQ(hud->currentScore(), 10000);
    EXPECT_EQ(TextOf(hud->currentScoreText), "10K");
    Shoot(1);  // 10050: 100.5 tenths go to the even 100
    EXPECT_EQ(TextOf(hud->currentScoreText), "10K");
    // 10150 is 101.5 tenths, and the even neighbour is 102, so this half goes up where the one
    // before went down.
    Shoot(0);  // 10150
    EXPECT_EQ(TextOf(hud->currentScoreText), "10.2K");
}

TEST_F(PlayUIControllerTest, GhostComboSwellsAndFadesThenResets) {
    StartRound();
    Shoot(0);
    Engine::Transform& ghost = hud->behindcurrentCombo->transform();
    // A quarter second is exactly 16 frames, which lands in the middle of the effect.
    StepSeconds(0.25);
    EXPECT_GT(ghost.localScale.x, 1.3f);
    EXPECT_LT(hud->behindcurrentComboText->color.a, 0.5f);
    // 0.3 s rounds to 19 frames, so 35 frames or about 0.55 s have passed since the shot, and the
    // ghost must be back at its resting size and colour.
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(ghost.localScale.x, 1.f);
    EXPECT_EQ(hud->behindcurrentComboText->color, Engine::Color::White());
}

TEST_F(PlayUIControllerTest, AMissResetsTheComboAndTheNextShotShowsOne) {
    StartRound();
    Shoot(0);
    Shoot(0);
    Post(EventID::OnPlayerMiss);
    EXPECT_EQ(TextOf(hud->comboText), "0");
    EXPECT_TRUE(Shown(Hud("HudCanvas/PlayPanel/Miss")));
    // Lives empty from the last slot backwards: the first of three misses clears slot 2 and leaves
    // slot 1 full.
    EXPECT_EQ(LookOf(hud->lifes[2]), hud->lifeSprite[0]);
    EXPECT_EQ(LookOf(hud->lifes[1]), hud->lifeSprite[1]);
    Shoot(1);
    EXPECT_EQ(TextOf(hud->comboText), "1");
    // Within a second of a counted miss the chart player ignores further misses: no reset.
    StepSeconds(0.5);
    Post(EventID::OnPlayerMiss);
    EXPECT_EQ(TextOf(hud->comboText), "1");
    // Only the first miss cost a life, 3 to 2; the ignored one took neither a life nor the combo.
    EXPECT_EQ(gc->CurrentLife(), 2);
}

TEST_F(PlayUIControllerTest, CoinsCountThreeForAHitAndOneForACoinPassingBy) {
    StartRound();
    // The flag tells a hit from a coin passing by, so the three posts add 3 + 1 + 3 = 7.
    Post(EventID::OnPlayerHitCoin, true);
    Post(EventID::OnPlayerHitCoin, false);
    Post(EventID::OnPlayerHitCoin, true);
    EXPECT_EQ(hud->currentCoin(), 7);
}

TEST_F(PlayUIControllerTest, EndlessHasOneLifeAndTheFirstMissOffersTheContinue) {
    StartRound("Endless");
    EXPECT_TRUE(Shown(&hud->lifes[0]->gameObject()));
    EXPECT_FALSE(Shown(&hud->lifes[1]->gameObject()));
    EXPECT_FALSE(Shown(&hud->lifes[2]->gameObject()));
    // With a single life, one miss is enough to bring up the offer.
    Post(EventID::OnPlayerMiss);
    EXPECT_TRUE(Shown(ui->continuePanel.Get()));
    EXPECT_FALSE(Shown(&hud->lifes[1]->gameObject())) << "the extra slots stay hidden for the round";
}

TEST_F(PlayUIControllerTest, StarMarksComeOncePerBandAndAJumpSkipsTheFirst) {
    StartRound();
    // The round and the HUD get the same length, replacing the chart's own, so the marks fall at
    // known distances: 40, 80 and the full 120.
    gc->Round().Begin(120.f);
    hud->AfterStart(3, 120.f);
    // The log hears only posts made after it registers, so it has to exist before the lane first
    // moves.
    auto& stars = Record(EventID::OnStar);
    SetProgress(20.f);
    EXPECT_EQ(stars.size(), 0u);
    // The lane jumps straight into the second band.
    SetProgress(85.f);
    ASSERT_EQ(stars.size(), 1u);
    // The payload is the number of the band reached. The jump from 20 to 85 passes 40 and 80 in
    // one frame and posts a single 2, with no 1 before it.
    EXPECT_EQ(stars.posts[0].AsInt(), 2);
    EXPECT_EQ(hud->currentStar(), 2);
    EXPECT_EQ(LookOf(hud->stars[0]), hud->starSprite[0]) << "the skipped mark stays empty";
    EXPECT_EQ(LookOf(hud->stars[1]), hud->starSprite[1]);
    EXPECT_TRUE(Shown(hud->starsPartical[1].Get()));
    EXPECT_FALSE(Shown(hud->starsPartical[0].Get()));
    SetProgress(90.f);
    // 99 % to 100 % is still the second band.
    SetProgress(119.5f);
    EXPECT_EQ(stars.size(), 1u);
    EXPECT_EQ(LookOf(hud->stars[2]), hud->starSprite[0]);
    SetProgress(130.f);  // the bar clamps at its maximum
    ASSERT_EQ(stars.size(), 2u);
    EXPECT_EQ(stars.posts[1].AsInt(), 3);
    EXPECT_EQ(hud->currentStar(), 3);
    EXPECT_EQ(LookOf(hud->stars[1]), hud->starSprite[1]) << "reached marks keep their look";
    // Moving on past the end must not post the third mark again.
    SetProgress(140.f);
    EXPECT_EQ(stars.size(), 2u);
    EXPECT_EQ(gc->xStar, 3);
}

TEST_F(PlayUIControllerTest, EachBandInTurnPostsItsMark) {
    StartRound();
    gc->Round().Begin(90.f);
    hud->AfterStart(3, 90.f);
    auto& stars = Record(EventID::OnStar);
    // With a length of 90 the marks lie at 30, 60 and 90. A value exactly on a mark reaches it,
    // while 31 and 75 stay in a band already posted and add nothing.
    for (float v : {10.f, 30.f, 31.f, 60.f, 75.f, 90.f}) SetProgress(v);
    ASSERT_EQ(stars.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(stars.posts[static_cast<size_t>(k)].AsInt(), k + 1);
}

TEST_F(PlayUIControllerTest, PauseHaltsTheLaneAndResumeRestoresIt) {
    StartRound();
    // Read before the pause, which sets the speed to zero.
    const float speed = gc->speed;
    Press(Hud("HudCanvas/PlayPanel/Pause"));
    EXPECT_TRUE(Shown(ui->pausePanel.Get()));
    EXPECT_EQ(gc->speed, 0.f);
    Press(Ui("PausePanel/Card/Resume"));
    EXPECT_FALSE(Shown(ui->pausePanel.Get()));
    EXPECT_EQ(gc->speed, speed);
}

// Pausing over the continue offer is refused (its countdown runs on); pausing while the lane
// waits for the hand is allowed, and resuming from it goes back to that wait, so the lane can
// neither start by itself nor stay stopped for good.
TEST_F(PlayUIControllerTest, PauseOverTheHandWaitResumesToTheWaitAndTheHandRestoresTheSpeed) {
    StartRound("Endless");
    const float speed = gc->speed;
    Post(EventID::OnPlayerMiss);
    ASSERT_TRUE(Shown(ui->continuePanel.Get()));
    // Called directly instead of tapped, so the refusal is shown to come from Pause itself and not
    // from a button that could not be reached.
    hud->Pause();
    EXPECT_FALSE(Shown(ui->pausePanel.Get()));
    // Reviving does not start the lane; it shows the hand and waits for a tap on it.
    Press(Ui("ContinuePanel/Card/Revive"));
    ASSERT_TRUE(Shown(hud->handButton.Get()));
    Press(Hud("HudCanvas/PlayPanel/Pause"));
    ASSERT_TRUE(Shown(ui->pausePanel.Get()));
    Press(Ui("PausePanel/Card/Resume"));
    EXPECT_FALSE(Shown(ui->pausePanel.Get()));
    EXPECT_EQ(gc->speed, 0.f) << "still waiting for the hand";
    ASSERT_TRUE(Shown(hud->handButton.Get()));
    Press(hud->handButton.Get());
    EXPECT_FALSE(Shown(hud->handButton.Get()));
    // The speed from before the miss has to survive both the wait and the pause in between, during
    // which the lane stood at zero.
    EXPECT_EQ(gc->speed, speed);
}

// A revived round starts clean: the last miss's red frame and word do not stay on the screen.
TEST_F(PlayUIControllerTest, AReviveClearsTheLastMissFromTheScreen) {
    StartRound("Endless");
    Post(EventID::OnPlayerMiss);
    // The miss has to be on screen first, or the checks that it is gone would prove nothing.
    ASSERT_TRUE(Shown(hud->missPartical.Get()));
    Press(Ui("ContinuePanel/Card/Revive"));
    EXPECT_FALSE(Shown(hud->missPartical.Get()));
    Press(hud->handButton.Get());
    // Two seconds of play make sure that no effect still running from the miss brings it back.
    StepSeconds(2.0);
    EXPECT_FALSE(Shown(hud->missPartical.Get()));
}

TEST_F(PlayUIControllerTest, AContinueShowsTheHandAndOneFullLife) {
    StartRound();
    for (int i = 0; i < 3; ++i) {
        Post(EventID::OnPlayerMiss);
        // Longer than the second in which further misses are ignored, so each of the three misses
        // takes a life.
        StepSeconds(1.1);
    }
    ASSERT_TRUE(Shown(ui->continuePanel.Get()));
    EXPECT_EQ(LookOf(hud->lifes[0]), hud->lifeSprite[0]);
    Press(Ui("ContinuePanel/Card/Revive"));
    EXPECT_TRUE(Shown(hud->handButton.Get()));
    // The revive refills slot 0 only, matching the single life the chart player now holds.
    EXPECT_EQ(LookOf(hud->lifes[0]), hud->lifeSprite[1]);
    EXPECT_EQ(gc->CurrentLife(), 1);
}

TEST_F(PlayUIControllerTest, WinHandsScoreAndCoinsToTheWinPanel) {
    StartRound();
    Shoot(0);
    Post(EventID::OnPlayerHitCoin, true);
    // Taken after the coin hit and before the win, so the rise of 3 below shows that the win is
    // what pays the round's coins into the wallet.
    const int before = Coins();
    Post(EventID::OnPlayerWin);
    EXPECT_FALSE(Shown(Hud("HudCanvas/PlayPanel")));
    EXPECT_TRUE(Shown(ui->winPanel.Get()));
    EXPECT_EQ(TextOf(ui->winScoreText), "100");
    EXPECT_EQ(TextOf(ui->winCoinText), "3");
    EXPECT_EQ(Coins(), before + 3);
}

}  // namespace

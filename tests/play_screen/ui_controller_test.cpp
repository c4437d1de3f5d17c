/*
 * Checks the end of a round as the player meets it: the continue offer with its countdown, the
 * lose and win panels with their coins and video bonus, and the scene loads that follow. A test
 * brings the round to a state with posted events or direct Load calls, acts through a button or a
 * method of ui, lets game time pass in steps, then reads panels, wallet, recorded events and
 * tracking names. Timing is part of what is tested, so the step lengths are chosen to land just
 * before or just after a limit. The second fixture repeats the main buttons with two quick taps at
 * one spot.
 */
#include "play_screen/ui_controller.h"

#include <string>
#include <vector>

#include "ads/advertisment_synthetic.h"
#include "play_screen/round_fixture.h"
#include "menus/song.h"
#include "menus/menu_screen.h"
#include "scenes/menu_scene.h"
#include "services/tracking_event.h"
#include "platform/input/input.h"
#include "support/dialog_probe.h"

namespace {

using GameCommon::GameAdvertisment::AdvertismentSynthetic;
using GameCommon::GameAdvertisment::CorvoAdvertisement;
using GameCommon::GameAdvertisment::ShowResult;
using GameCommon::GameAdvertisment::TypeAds;
using GameCommon::PyraTracking::TrackingEvent;
using Observer::EventID;

class UIControllerTest : public RoundTest {
protected:
    // The order matters: the base fixture first, then the play scene, then a running round inside
    // it. Each test therefore starts in mid-round, and one that reloads the scene has to call
    // EnterPlayScene again before it works with the new round.
    void SetUp() override {
        RoundTest::SetUp();
        EnterPlayScene();
        StartRound();
    }
    // The continue offer as the round makes it: the last life goes.
    void LoseAllLives() {
        // Time passes after the first and second miss but not after the third, so the offer is
        // brand new on return and a caller's StepSeconds counts from its start. The ASSERT below
        // leaves only this helper when it fails; the calling test runs on.
        for (int i = 0; i < 3; ++i) {
            Post(EventID::OnPlayerMiss);
            if (i < 2) StepSeconds(1.1);
        }
        ASSERT_TRUE(Shown(ui->continuePanel.Get()));
    }
    std::string Countdown() const { return TextOf(ui->countDownText); }
    bool Sent(const std::string& name) const {
        // Whole names are compared, so a longer event that merely begins with the name does not
        // count.
        for (const auto& e : TrackingEvent::SentEvents())
            if (e == name) return true;
        return false;
    }
};

// The text drops the fraction of the time left while the ring shows the exact share of five
// seconds: with 4 s left they read "4" and 4 / 5 = 0.8, and with 0.5 s left the text is already
// "0". The limit itself still belongs to the offer, which ends on the first frame beyond it.
TEST_F(UIControllerTest, CountdownShowsFiveAtOnceZeroInTheLastSecondAndEndsAfterFiveSeconds) {
    auto& lost = Record(EventID::OnPlayerLose);
    LoseAllLives();
    EXPECT_EQ(Countdown(), "5");
    EXPECT_FLOAT_EQ(ui->countDownImage->fillAmount, 1.f);
    EXPECT_FALSE(Shown(ui->noThanksBtn.Get()));

    StepSeconds(1.0);  // 4 s left
    EXPECT_EQ(Countdown(), "4");
    EXPECT_NEAR(ui->countDownImage->fillAmount, 0.8f, 1e-6f);
    EXPECT_FALSE(Shown(ui->noThanksBtn.Get()));
    StepSeconds(1.0);
    EXPECT_TRUE(Shown(ui->noThanksBtn.Get())) << "no thanks comes after 2 s";

    StepSeconds(2.5);  // 0.5 s left
    EXPECT_EQ(Countdown(), "0");
    StepSeconds(0.5);  // exactly 5 s: still offered
    EXPECT_EQ(Countdown(), "0");
    EXPECT_FLOAT_EQ(ui->countDownImage->fillAmount, 0.f);
    EXPECT_EQ(lost.size(), 0u);
    EXPECT_TRUE(Shown(ui->continuePanel.Get()));

    // A single frame carries the clock over the limit, and in that frame the loss is posted, the
    // state changes and the panels swap.
    Step(1);  // past 5 s
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_EQ(GameManager::Instance()->gameState, GameState::Lose);
    EXPECT_FALSE(Shown(ui->continuePanel.Get()));
    EXPECT_TRUE(Shown(ui->losePanel.Get()));
    StepSeconds(3.0);
    EXPECT_EQ(lost.size(), 1u) << "the countdown ends once";
}

TEST_F(UIControllerTest, ReviveGoesThroughTheJobQueueAndPostsOnPlayerContinueOnce) {
    auto& continued = Record(EventID::OnPlayerContinue);
    auto& lost = Record(EventID::OnPlayerLose);
    LoseAllLives();
    StepSeconds(0.5);
    // Called directly rather than pressed, so that no frame runs in between and the waiting job
    // can be seen.
    ui->Revive();
    EXPECT_EQ(continued.size(), 0u) << "the reward waits for the queue's next drain";
    EXPECT_EQ(CorvoMainThread::PendingJobs(), 1u);
    EXPECT_TRUE(Shown(ui->continuePanel.Get()));
    Step(1);
    EXPECT_EQ(continued.size(), 1u);
    EXPECT_FALSE(Shown(ui->continuePanel.Get()));
    EXPECT_FLOAT_EQ(ui->countDownImage->fillAmount, 1.f);
    EXPECT_TRUE(Shown(hud->handButton.Get()));
    EXPECT_TRUE(Sent("ADS_VideoReward_position_Revive"));
    EXPECT_TRUE(AdvertismentSynthetic::Requests().empty()) << "a revive needs no video";
    // Longer than the whole five-second offer, so a countdown still running would have posted its
    // loss by now.
    StepSeconds(6.0);
    EXPECT_EQ(lost.size(), 0u) << "the countdown was stopped";
}

TEST_F(UIControllerTest, NoThanksStillAppearsAtTwoSecondsAfterAReviveAndStaysForTheNextOffer) {
    LoseAllLives();
    StepSeconds(1.0);
    // No Step follows here, unlike after the direct Revive call: the panel is expected to be
    // closed by the time Press returns.
    Press(Ui("ContinuePanel/Card/Revive"));
    EXPECT_FALSE(Shown(ui->continuePanel.Get()));
    // activeSelf reads the button's own flag, which can be set while its parent panel is hidden.
    // The offer was taken at 1 s, and 1.1 s more passes the 2 s mark, so the button's delay is
    // seen to run on after the revive.
    EXPECT_FALSE(ui->noThanksBtn->activeSelf());
    StepSeconds(1.1);
    EXPECT_TRUE(ui->noThanksBtn->activeSelf()) << "shown at 2 s, on the hidden panel";

    Press(hud->handButton.Get());
    StepSeconds(1.1);
    // One miss is enough this time, where the first offer took three.
    Post(EventID::OnPlayerMiss);
    ASSERT_TRUE(Shown(ui->continuePanel.Get()));
    EXPECT_TRUE(Shown(ui->noThanksBtn.Get())) << "the next offer shows it from the start";
}

TEST_F(UIControllerTest, NoThanksEndsTheRoundAtOnce) {
    auto& lost = Record(EventID::OnPlayerLose);
    LoseAllLives();
    // The button only appears after 2 s, so a press any earlier would find nothing to hit.
    StepSeconds(2.1);
    Press(Ui("ContinuePanel/Card/NoThanks"));
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_TRUE(Shown(ui->losePanel.Get()));
    // Brings the offer's age to about 6.1 s, past the point where the countdown would have ended
    // the round itself.
    StepSeconds(4.0);
    EXPECT_EQ(lost.size(), 1u) << "the countdown does not end the round a second time";
}

// Each coin hit is worth 3, so four make 12. The loss pays those 12 and the video adds 2 x 12 =
// 24, which leaves the wallet 36 up, three times the round's coins.
TEST_F(UIControllerTest, ALostRoundPaysItsCoinsAndTheVideoAddsTwiceAsMuchMore) {
    for (int i = 0; i < 4; ++i) Post(EventID::OnPlayerHitCoin, true);
    ASSERT_EQ(hud->currentCoin(), 12);
    // Read after the hits, so the later rise of 12 shows that coins wait in the round and reach
    // the wallet only when it is lost.
    const int before = Coins();
    auto& coinChanges = Record(EventID::OnCoinChanged);
    LoseAllLives();
    StepSeconds(2.1);
    Press(Ui("ContinuePanel/Card/NoThanks"));
    EXPECT_EQ(Coins(), before + 12);
    EXPECT_EQ(TextOf(ui->loseCoinText), "12");
    EXPECT_EQ(coinChanges.size(), 1u);
    EXPECT_TRUE(Sent("GAME_LossLevel_0"));
    ASSERT_TRUE(Shown(ui->loseTrippleBtn.Get()));

    // The 2 makes the network report the finished video twice. Only one payment may follow, hence
    // 24 more coins and a single further OnCoinChanged.
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished, 2);
    Press(ui->loseTrippleBtn.Get());
    EXPECT_EQ(Coins(), before + 12 + 24);
    EXPECT_EQ(coinChanges.size(), 2u);
    EXPECT_FALSE(Shown(ui->loseTrippleBtn.Get()));
    EXPECT_FALSE(ui->winTrippleBtn->activeSelf());
    EXPECT_TRUE(Sent("ADS_VideoReward_Brisa"));
    EXPECT_TRUE(Sent("ADS_VideoReward_position_TrippleCoin"));

    // The network reported that video twice, and a second offer after the first paid pays nothing.
    ui->TrippleCoin();
    Step(1);
    EXPECT_EQ(Coins(), before + 36);
}

// LoadLose opens the panel directly and pays its second argument, here 5 coins. With no video to
// show, the press must cost the player nothing: the offer remains usable and the wallet unchanged,
// also after two more frames in which a late reward could arrive.
TEST_F(UIControllerTest, WithoutAVideoTheNoticeShowsAndTheOfferStays) {
    const int before = Coins();
    ui->LoadLose(300, 5);
    ASSERT_EQ(Coins(), before + 5);
    Press(ui->loseTrippleBtn.Get());
    auto* notice = DialogProbe::Top("PanelNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(DialogProbe::Title(notice), "REWARD VIDEO");
    EXPECT_EQ(DialogProbe::Content(notice), "IS NOT AVAILABLE");
    EXPECT_TRUE(Shown(ui->loseTrippleBtn.Get()));
    Step(2);
    EXPECT_EQ(Coins(), before + 5);
    StepSeconds(0.3);
    Press(&notice->btnYes->gameObject());
    StepSeconds(0.3);
    EXPECT_EQ(DialogProbe::Count("PanelNotice"), 0);
    EXPECT_TRUE(Shown(ui->losePanel.Get()));
}

TEST_F(UIControllerTest, SkippedVideoGrantsNothing) {
    ui->LoadWin(300, 10);
    // Taken after LoadWin has paid its 10 coins, so any difference later could only come from the
    // video.
    const int paid = Coins();
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Skipped);
    Press(ui->winTrippleBtn.Get());
    Step(2);
    EXPECT_EQ(Coins(), paid);
    EXPECT_TRUE(Shown(ui->winTrippleBtn.Get()));
    // The notice is for a video that cannot be shown; one that was shown and skipped brings none.
    EXPECT_EQ(DialogProbe::Count("PanelNotice"), 0);
}

// One counter serves all video offers. The four requests alternate Brisa, CorvoAds, Brisa,
// CorvoAds even though they come from different calls, and the revive in the middle neither asks
// for a video nor moves the turn.
TEST_F(UIControllerTest, WatchAdsAsksForBrisaAndCorvoAdsInTurnWhateverTheOffer) {
    ui->LoadWin(100, 1);
    ui->TrippleCoin();
    ui->WatchAds([] {});
    ui->Revive();  // no video: does not count
    ui->WatchAds([] {});
    StepSeconds(1.0);  // a second triple-coins press so soon would be the same tap
    ui->TrippleCoin();
    const std::vector<TypeAds> expected = {TypeAds::Brisa, TypeAds::CorvoAds, TypeAds::Brisa,
                                           TypeAds::CorvoAds};
    std::vector<TypeAds> asked;
    for (const auto& r : AdvertismentSynthetic::Requests()) asked.push_back(r.requested);
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(ui->typeAds, TypeAds::CorvoAds);
    EXPECT_EQ(ui->countTypeAds, 4);
    std::vector<std::string> videoEvents;
    // Keeps the names that start with the prefix and drops the ones telling the offer's position,
    // which leaves one network name per request in the order asked.
    for (const auto& e : TrackingEvent::SentEvents())
        if (e.rfind("ADS_VideoReward_", 0) == 0 && e.find("position") == std::string::npos)
            videoEvents.push_back(e);
    EXPECT_EQ(videoEvents, (std::vector<std::string>{"ADS_VideoReward_Brisa", "ADS_VideoReward_CorvoAds",
                                                     "ADS_VideoReward_Brisa", "ADS_VideoReward_CorvoAds"}));
}

TEST_F(UIControllerTest, TransitionsAreCountedUnlessBuildTestIsSet) {
    ui->LoadWin(100, 1);
    ui->countRate = 0;
    Press(Ui("WinPanel/Replay"));
    EXPECT_EQ(ui->countRate, 1);
    // Long enough for the scene switch and for the cover, which stays one second beyond it. The
    // other tests wait 1.5 s after a load for the same reason.
    StepSeconds(1.5);
    EnterPlayScene();

    // With the flag set the replay still loads scene 2 and lifts its cover; only countRate stands
    // still at 1.
    GameManager::Instance()->isBuildTest = true;
    StartRound();
    ui->LoadLose(50, 1);
    Press(Ui("LosePanel/Replay"));
    EXPECT_EQ(ui->countRate, 1) << "the transition ran but was not counted";
    StepSeconds(1.5);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex, 2);
    EXPECT_FALSE(Shown(ui->loadingPanel.Get()));
}

TEST_F(UIControllerTest, ReplayLoadsANewPlaySceneBehindTheCover) {
    ui->LoadWin(100, 1);
    PlayUIController* oldHud = hud;
    // The Ref turns false once its object is destroyed, which the raw pointer cannot tell.
    Engine::Ref<PlayUIController> oldRef(*oldHud);
    Press(Ui("WinPanel/Replay"));
    EXPECT_TRUE(Shown(ui->loadingPanel.Get()));
    EXPECT_FALSE(Shown(ui->winPanel.Get()));
    StepSeconds(0.5);
    EXPECT_FALSE(oldRef) << "the old round is gone";
    EXPECT_TRUE(Shown(ui->loadingPanel.Get())) << "the cover stays 1 s after the switch";
    // The new level is reported later than the switch itself: not yet at 0.5 s, but by the time
    // the cover is gone.
    EXPECT_FALSE(Sent("GAME_PlayLevel_0"));
    StepSeconds(1.0);
    EXPECT_FALSE(Shown(ui->loadingPanel.Get()));
    EXPECT_TRUE(Sent("GAME_PlayLevel_0"));
    EnterPlayScene();
    EXPECT_TRUE(Shown(Hud("HudCanvas/ModePanel")));
}

TEST_F(UIControllerTest, HomeFromTheLosePanelLoadsTheMenuAndTheRatingComesOnceAtFourTransitions) {
    // One short of the limit, so going home makes the fourth transition. The prompt then sets the
    // count to 100, and the menu loads below take it to 101, 102 and 103, too high to bring the
    // prompt up again.
    ui->countRate = 3;
    ui->LoadLose(10, 0);
    Press(Ui("LosePanel/Home"));
    StepSeconds(1.5);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_FALSE(Shown(ui->losePanel.Get()));
    EXPECT_EQ(DialogProbe::Count("PanelRate"), 1);
    EXPECT_EQ(DialogProbe::Title(DialogProbe::Top("PanelRate")), "Rate us!");
    EXPECT_EQ(ui->countRate, 100);

    // Left unanswered, it goes with the scene; the next arrivals offer nothing.
    for (int i = 0; i < 3; ++i) {
        ui->LoadMenu();
        StepSeconds(1.5);
        EXPECT_EQ(DialogProbe::Count("PanelRate"), 0) << "at most once per run";
        EXPECT_EQ(ui->countRate, 101 + i) << "counting on, above the prompt's range";
    }
}

TEST_F(UIControllerTest, RatingWaitsForFourTransitions) {
    ui->countRate = 2;
    ui->LoadMenu();
    StepSeconds(1.5);
    EXPECT_EQ(DialogProbe::Count("PanelRate"), 0);
    EXPECT_EQ(ui->countRate, 3);
}

// The offer belongs to the round: leaving the scene while it is up must neither leave its panel
// over the next scene nor let its countdown end a round that is gone.
// Back in a round pauses it and resumes it; over the continue offer it does nothing at all (the
// countdown decides), and the win panel's back goes home like its home button.
TEST_F(UIControllerTest, BackPausesResumesIsIgnoredByTheContinueOfferAndGoesHomeFromTheOutcome) {
    // The key is only injected here; the frames that follow let the game act on it.
    const auto back = [] {
        Engine::Input::InjectBack();
        Step(2);
    };
    StepSeconds(0.5);
    back();
    EXPECT_TRUE(Shown(ui->pausePanel.Get()));
    EXPECT_FLOAT_EQ(gc->speed, 0.f);
    back();
    EXPECT_FALSE(Shown(ui->pausePanel.Get()));
    EXPECT_GT(gc->speed, 0.f) << "resumed";

    LoseAllLives();
    back();
    EXPECT_TRUE(Shown(ui->continuePanel.Get()));
    EXPECT_FALSE(Shown(ui->pausePanel.Get())) << "the round under the offer is not paused";
    // The offer is only a few frames old, so its button is not up yet and the method is called
    // instead.
    ui->NoThanks();
    Step(2);
    ASSERT_TRUE(Shown(ui->losePanel.Get()));
    back();
    StepSeconds(1.5);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_EQ(ui->countRate, 1) << "home through the transition hook";
}

TEST_F(UIControllerTest, LeavingTheSceneWithTheContinueOfferUpWithdrawsIt) {
    LoseAllLives();
    auto& lost = Record(EventID::OnPlayerLose);
    ui->LoadMenu();
    StepSeconds(1.5);
    EXPECT_FALSE(Shown(ui->continuePanel.Get()));
    // A second recorder opened in the menu, summed with the first, catches a loss posted on either
    // side of the scene change.
    auto& lostInMenu = Record(EventID::OnPlayerLose);
    StepSeconds(6.0);
    EXPECT_EQ(lost.size() + lostInMenu.size(), 0u);
    EXPECT_NE(GameManager::Instance()->gameState, GameState::Lose);
}

TEST_F(UIControllerTest, ASecondPressWhileLoadingDoesNotStartASecondLoad) {
    ui->LoadWin(100, 1);
    // Must exist before the presses, since it is the log that would tell of a second load
    // replacing the first.
    Engine::LogCapture log;
    ui->RePlay();
    ui->RePlay();
    StepSeconds(1.5);
    EXPECT_FALSE(log.Contains("replaces a pending load"));
    EXPECT_FALSE(Shown(ui->loadingPanel.Get()));
    EXPECT_EQ(ui->countRate, 1) << "the refused press is no transition";
    // The load has ended, so the next replay is free to go.
    ui->RePlay();
    EXPECT_TRUE(Shown(ui->loadingPanel.Get()));
    StepSeconds(1.5);
    EXPECT_FALSE(Shown(ui->loadingPanel.Get()));
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex, 2);
}

TEST_F(UIControllerTest, OutcomePanelsSuggestTheFirstSongsNotBoughtYet) {
    auto& songs = SongData::Instance().songInfos;
    // Ids 0 to 3 are bought, so the two suggestions must be songs 4 and 5. The pointers are
    // compared, not the contents: an entry refers to the catalog's own record.
    for (auto& s : songs) s.isBought = s.id < 4;
    ui->LoadLose(10, 0);
    ASSERT_TRUE(ui->loseSong1 && ui->loseSong2);
    EXPECT_EQ(ui->loseSong1->songInfo, &songs[4]);
    EXPECT_EQ(ui->loseSong2->songInfo, &songs[5]);
    EXPECT_EQ(TextOf(ui->loseSong1->nameText), "Song 4");
    EXPECT_EQ(TextOf(ui->loseSong1->coinsText), std::to_string(songs[4].coinsOpen));
    EXPECT_TRUE(Shown(ui->loseSong1->buyByCoin.Get()));
    EXPECT_TRUE(Shown(ui->loseSong1->buyByWatchAds.Get()));
    EXPECT_FALSE(Shown(ui->loseSong1->playButton.Get()));
}

TEST_F(UIControllerTest, ASuggestedBoughtSongStartsThroughTheTransitionHook) {
    auto& songs = SongData::Instance().songInfos;
    // With nothing left to buy the panel still suggests a song, now with a play button. Its id is
    // taken from the entry, so the test does not depend on which one is picked.
    for (auto& s : songs) s.isBought = true;
    GameManager::Instance()->SetStateWin();
    ui->LoadWin(10, 0);
    Song& entry = *ui->winSong1;
    const int id = entry.songInfo->id;
    ui->countRate = 0;
    ASSERT_TRUE(Shown(entry.playButton.Get()));
    Press(entry.playButton.Get());
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::currentSong), id);
    EXPECT_EQ(ui->countRate, 1);
    EXPECT_TRUE(Shown(ui->loadingPanel.Get()));
}

// Too few coins opens the not-enough-coins panel over the outcome panel; enough buys and plays.
TEST_F(UIControllerTest, ASuggestedSongIsBoughtWithEnoughCoinsAndOtherwiseTheNotEnoughPanelComesOnTop) {
    MenuScreen& menu = BuildMenuScreen();
    menu.menuPanel->SetActive(false);
    Step(1);
    auto& songs = SongData::Instance().songInfos;
    for (auto& s : songs) s.isBought = s.id < 3;
    GameManager::Instance()->SetStateWin();
    ui->LoadWin(10, 0);
    Song& entry = *ui->winSong1;
    ASSERT_EQ(entry.songInfo, &songs[3]);
    const int price = songs[3].coinsOpen;
    // Sets the wallet outright to one coin below the price, the nearest refusal. Later price + 7
    // must leave exactly 7, and the purchase also stores the song as bought, makes it current and
    // starts loading.
    Engine::Prefs::SetInt(Wallet::kKey, price - 1);
    Press(entry.buyByCoin.Get());
    EXPECT_FALSE(songs[3].isBought);
    EXPECT_EQ(Coins(), price - 1);
    EXPECT_FALSE(Shown(ui->loadingPanel.Get()));
    Engine::SceneObject* notEnough = menu.notEnoughtPanel.Get();
    ASSERT_TRUE(Shown(notEnough)) << "the panel opens even though the menu is hidden";
    // It is the topmost thing under a finger: its own button takes the tap at the card's middle.
    Engine::UiSystem::RefreshLayout();
    Engine::SceneObject* later = notEnough->Find("Card/Later");
    ASSERT_NE(later, nullptr);
    Press(later);
    EXPECT_FALSE(Shown(notEnough));
    EXPECT_TRUE(Shown(ui->winPanel.Get()));

    Engine::Prefs::SetInt(Wallet::kKey, price + 7);
    Press(entry.buyByCoin.Get());
    EXPECT_TRUE(songs[3].isBought);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::Song(3)), 1);
    EXPECT_EQ(Coins(), 7);
    EXPECT_EQ(Engine::Prefs::GetInt(SaveKeys::currentSong), 3);
    EXPECT_TRUE(Shown(ui->loadingPanel.Get()));
}

}  // namespace

namespace {

// Two quick taps on every button of the round's end do each button's work once.
class DoubleTapTest : public UIControllerTest {
protected:
    // The spot is worked out once, before the first tap. The second tap goes to the same place on
    // the screen, even if the first has removed the button or put another one there, so it also
    // shows that nothing new is hit by accident.
    void DoubleTap(Engine::SceneObject* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(Shown(button)) << button->Path();
        Engine::UiSystem::RefreshLayout();
        const Engine::Vector2 at = Engine::RectTransform::Of(*button).GetScreenRect().center();
        Engine::TouchScript::Tap(at);
        Step(2);
        Engine::TouchScript::Tap(at);
        Step(3);
    }
};

TEST_F(DoubleTapTest, ReviveAndTheHandAndPauseAndResumeActOnce) {
    auto& continues = Record(EventID::OnPlayerContinue);
    auto& resumes = Record(EventID::OnPlayerResume);
    LoseAllLives();
    DoubleTap(Ui("ContinuePanel/Card/Revive"));
    EXPECT_EQ(continues.size(), 1u);
    ASSERT_TRUE(Shown(hud->handButton.Get()));
    DoubleTap(hud->handButton.Get());
    EXPECT_EQ(resumes.size(), 1u);
    // Kept from before the pause and compared exactly at the end, as resuming must give back the
    // same speed. The two resumes counted by then are one from the hand and one from the pause
    // panel.
    const float speed = gc->speed;
    EXPECT_GT(speed, 0.f);
    DoubleTap(Hud("HudCanvas/PlayPanel/Pause"));
    ASSERT_TRUE(Shown(ui->pausePanel.Get()));
    DoubleTap(Ui("PausePanel/Card/Resume"));
    EXPECT_EQ(resumes.size(), 2u);
    EXPECT_EQ(gc->speed, speed);
}

TEST_F(DoubleTapTest, NoThanksTripleAndHomeActOnce) {
    auto& lost = Record(EventID::OnPlayerLose);
    Post(EventID::OnPlayerHitCoin, true);  // 3 coins
    LoseAllLives();
    StepSeconds(2.1);
    // Read while the round's 3 coins are still unpaid: the loss makes it 3 more, the video 6 on
    // top, 9 in all. A second tap that got through would show as a higher sum or a second request.
    const int before = Coins();
    DoubleTap(ui->noThanksBtn.Get());
    EXPECT_EQ(lost.size(), 1u);
    EXPECT_EQ(Coins(), before + 3) << "the round pays once";
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished);
    DoubleTap(ui->loseTrippleBtn.Get());
    StepSeconds(0.5);
    EXPECT_EQ(AdvertismentSynthetic::Requests().size(), 1u) << "one video asked for";
    EXPECT_EQ(Coins(), before + 9);
    ui->countRate = 0;
    DoubleTap(Ui("LosePanel/Home"));
    EXPECT_EQ(ui->countRate, 1) << "one transition";
    StepSeconds(1.5);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex, 1);
}

TEST_F(DoubleTapTest, ASuggestedSongsPlayAndReplayStartOneLoad) {
    for (auto& s : SongData::Instance().songInfos) s.isBought = true;
    // Opens the offer and declines it by direct calls, which reaches the lose panel and its
    // suggestions without playing out three misses.
    ui->ShowContinue();
    ui->NoThanks();
    ui->countRate = 0;
    DoubleTap(ui->loseSong1->playButton.Get());
    EXPECT_EQ(ui->countRate, 1);
    StepSeconds(1.5);
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex, 2);
}

}  // namespace

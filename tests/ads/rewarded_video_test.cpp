/*
 * Tests rewarded videos from loading to payment, through the facade and both simulated networks. A
 * video loads in the background, Ask opens its overlay, the player's button press closes it, and
 * the completion then runs on the network's thread, so Settle must come before its effects are
 * checked. Other tests cover the daily limit and its count, the saving of that count, the pause in
 * the game's sound and the choice of advert units.
 */
#include <atomic>
#include <string>
#include <thread>

#include "ads/ad_network_fixture.h"
#include "ads/advertisment_synthetic.h"
#include "data/check_day.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_source.h"
#include "platform/core/app_events.h"
#include "platform/ui/text.h"

namespace {

using namespace GameCommon::GameAdvertisment;

class RewardedVideoTest : public AdNetworkTest {
protected:
    // Asks the facade for a video; the completion records how and where it ran.
    struct Outcome {
        // Atomic because the completion writes them on the network's thread while the test reads
        // them on the main one. The -1 below stands for a completion that has not run.
        std::atomic<int> completed{0};
        std::atomic<int> dayCountSeen{-1};
        std::thread::id thread;
        int notAvailable = 0;
    };
    // The callbacks hold a reference to out, so it must outlive the video.
    TypeAds Ask(Outcome& out, TypeAds type = TypeAds::Brisa) {
        return AdvertismentSynthetic::ShowVideoReward(
            type,
            [&out] {
                out.dayCountSeen = CheckDay::NumInDay.load();
                out.thread = std::this_thread::get_id();
                // Raised last, so that a reader who sees the new count also sees the day count and
                // thread stored before it.
                ++out.completed;
            },
            [&out] { ++out.notAvailable; });
    }
};

TEST_F(RewardedVideoTest, NetworksLoadInTheBackgroundAndReportFromTheirOwnThread) {
    Engine::LogCapture log;
    EXPECT_FALSE(CorvoAdvertisement::CheckHasVideoReward()) << "initialising and loading take time";
    // Covers 0.1 s to initialise and 0.2 s to load.
    Run(0.5);
    EXPECT_TRUE(CorvoAdvertisement::CheckHasVideoReward());
    EXPECT_TRUE(BrisaAdvertisement::Live()->checkHasVideo());
    EXPECT_TRUE(log.Contains("HandleRewardedAdLoaded event received"));
    EXPECT_TRUE(AdvertismentSynthetic::CheckHasVideo());
}

TEST_F(RewardedVideoTest, AWatchedVideoCountsTheDayBeforeItsCompletionRunsOnTheNetworksThread) {
    Run(0.5);
    const int day = CheckDay::NumInDay;
    Outcome out;
    ASSERT_EQ(Ask(out), TypeAds::CorvoAds);
    ASSERT_NE(Overlay(), nullptr) << "the video covers the game";
    Engine::SceneObject* close = OverlayPart("adClose");
    ASSERT_NE(close, nullptr);
    // Half of the 2 s video, so the countdown must read 1.
    Run(kVideoSeconds / 2);
    EXPECT_FALSE(close->activeSelf()) << "no close button before the end";
    const auto* seconds = Overlay()->Find("Countdown/Seconds")->GetComponent<Engine::Text>();
    EXPECT_EQ(seconds->text, "1");
    // The extra 0.1 s takes the run to 2.1 s, just past the end, when the close button may be
    // pressed.
    Run(kVideoSeconds / 2 + 0.1);
    EXPECT_EQ(out.completed, 0) << "the player has not closed it yet";
    Press(close);
    // The press only reports the result; the payment happens on the network's thread, which has to
    // finish first.
    Settle();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(out.completed, 1);
    // Recorded inside the completion, so it proves that the day was counted before the completion
    // ran and not merely by the time the test looks.
    EXPECT_EQ(out.dayCountSeen, day + 1);
    EXPECT_NE(out.thread, mainThread);
    EXPECT_EQ(CheckDay::NumInDay, day + 1);

    // The next video loads by itself.
    EXPECT_FALSE(CorvoAdvertisement::CheckHasVideoReward());
    // A used video is gone, and the next needs 0.2 s to load.
    Run(0.5);
    EXPECT_TRUE(CorvoAdvertisement::CheckHasVideoReward());
}

TEST_F(RewardedVideoTest, ASkippedOrFailedVideoPaysNothingAndLeavesTheDayCount) {
    Run(0.5);
    const int day = CheckDay::NumInDay;
    {
        Engine::LogCapture log;
        Outcome out;
        ASSERT_EQ(Ask(out), TypeAds::CorvoAds);
        // Between the 0.5 s after which skipping is allowed and the 2 s end.
        Run(0.7);
        Press(OverlayPart("adSkip"));
        Settle();
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_EQ(out.completed, 0);
        EXPECT_EQ(out.notAvailable, 0);
        EXPECT_TRUE(log.Contains("The ad was skipped before reaching the end."));
    }
    // Lets the next video load; without it the second request would find none and return Null.
    Run(0.5);
    Configure([](Engine::AdSimSettings& s) { s.failShows = true; });
    {
        Engine::LogCapture log;
        Outcome out;
        ASSERT_EQ(Ask(out), TypeAds::CorvoAds);
        // No frames are run, as a failed show opens nothing and only its report has to arrive.
        Settle();
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_EQ(out.completed, 0);
        EXPECT_TRUE(log.Contains("The ad failed to be shown."));
    }
    EXPECT_EQ(CheckDay::NumInDay, day);
}

TEST_F(RewardedVideoTest, AFinishedReportedTwicePaysOnce) {
    // Makes the network report each result twice. The second report must add neither a completion
    // nor a day, only the log message.
    Configure([](Engine::AdSimSettings& s) { s.reportsPerShow = 2; });
    Run(0.5);
    const int day = CheckDay::NumInDay;
    Engine::LogCapture log;
    Outcome out;
    ASSERT_EQ(Ask(out), TypeAds::CorvoAds);
    Run(kVideoSeconds + 0.1);
    Press(OverlayPart("adClose"));
    Settle();
    EXPECT_EQ(out.completed, 1);
    EXPECT_EQ(CheckDay::NumInDay, day + 1);
    EXPECT_EQ(CorvoAdvertisement::Calls().completionsRun, 1);
    EXPECT_TRUE(log.Contains("reported a video result twice"));
}

TEST_F(RewardedVideoTest, OfflineNothingLoadsAndTheFacadeRunsTheNotAvailableActionAtOnce) {
    // Set before the first frame, so that no video gets loaded before the connection is gone.
    Configure([](Engine::AdSimSettings& s) { s.offline = true; });
    Engine::LogCapture log;
    Run(1.0);
    EXPECT_TRUE(log.Contains("no fill for placement 'rewardedVideo' (offline)"));
    EXPECT_TRUE(log.Contains("HandleRewardedAdFailedToLoad event received with message: code 3: Network error"));
    Outcome out;
    EXPECT_EQ(Ask(out, TypeAds::CorvoAds), TypeAds::Null);
    EXPECT_EQ(out.notAvailable, 1);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(AdvertismentSynthetic::CheckHasVideo());
}

TEST_F(RewardedVideoTest, TheGamesSoundPausesWhileTheVideoPlays) {
    // The null device lets the test run on a machine without sound hardware.
    if (!Engine::AudioEngine::IsRunning()) Engine::AudioEngine::Init(Engine::DeviceKind::Null);
    auto& music = Engine::SceneObject::Create("Music").AddComponent<Engine::AudioSource>();
    // Ten seconds of stereo at 48000 samples per second, 960000 values. With looping on, the clip
    // cannot end by itself and pass for a pause.
    std::vector<float> tone(48000 * 2 * 10, 0.1f);
    music.SetClip(Engine::AudioClip::Create("tone", tone, 2, 48000));
    music.SetLoop(true);
    music.Play();
    Run(0.5);
    ASSERT_TRUE(music.isPlaying());
    Outcome out;
    ASSERT_EQ(Ask(out), TypeAds::CorvoAds);
    Run(0.3);
    EXPECT_FALSE(music.isPlaying());
    // With the 0.3 s before it this passes the 2 s end, so the close button is there to be
    // pressed.
    Run(kVideoSeconds);
    Press(OverlayPart("adClose"));
    EXPECT_TRUE(music.isPlaying()) << "the music goes on where it was";
    Engine::AudioEngine::Shutdown();
}

TEST_F(RewardedVideoTest, TheDailyLimitIsReachedAtTheLimitAndLogged) {
    BrisaAdvertisement& brisa = *BrisaAdvertisement::Live();
    const int limit = brisa.adsData.limitVideoReward;
    ASSERT_GT(limit, 0) << "the shipped asset allows videos";
    struct Case {
        int watched;
        bool allowed;
    };
    // A video is allowed while the count is below the limit. With a limit of 3, counts 0 and 2
    // pass while 3 and 6 do not.
    for (Case c : {Case{0, true}, Case{limit - 1, true}, Case{limit, false}, Case{limit + 3, false}}) {
        Engine::LogCapture log;
        CheckDay::NumInDay = c.watched;
        EXPECT_EQ(brisa.CheckLimitVideo(), c.allowed) << c.watched;
        // The facade must give the same answer as the component.
        EXPECT_EQ(AdvertismentSynthetic::CheckHasVideoOnDay(), c.allowed) << c.watched;
        EXPECT_TRUE(log.Contains("video in day = " + std::to_string(c.watched) +
                                 "    limitvideo = " + std::to_string(limit)));
    }
}

TEST_F(RewardedVideoTest, TheDayCountIsSavedWhenTheAppPausesLosesFocusOrQuits) {
    struct Case {
        const char* what;
        void (*happen)();
    };
    const Case cases[] = {
        {"pause", [] { Engine::AppEvents::NotifyPause(true); }},
        {"focus", [] { Engine::AppEvents::NotifyFocus(false); }},
        {"quit", [] { Engine::AppEvents::NotifyQuit(); }},
    };
    int count = 4;
    for (const Case& c : cases) {
        // A new value for each case, 5, 6 and then 7, so that a count saved by an earlier case
        // cannot make a later one pass.
        CheckDay::NumInDay = ++count;
        c.happen();
        EXPECT_EQ(Engine::Prefs::GetInt(CheckDay::numInDay), count) << c.what;
    }
}

TEST_F(RewardedVideoTest, TheBrisaDataAssetPicksTestUnitsOrItsOwn) {
    EXPECT_TRUE(BrisaAdvertisement::Live()->adsData.isTest);
    EXPECT_EQ(BrisaAdvertisement::brisa_Reward_id, Engine::Brisa::kTestRewardedUnit);
    // The fixture's folder is the first resource root, ahead of the shipped assets, so this file
    // is the one that gets loaded.
    CatalogFixture::WriteText(folder / "BrisaData.json",
                              R"({"isTest": false, "idAndroid": "app-1", "limitVideoReward": 3,
                                  "videoReward": {"enble": true, "idAndroid": "unit-9"}})");
    Engine::LogCapture log;
    BrisaAdvertisement& brisa = *BrisaAdvertisement::Live();
    // The ids are picked in ActivateBrisa, so it has to follow the loading of the new data.
    brisa.adsData = AdsData::Load();
    brisa.ActivateBrisa();
    EXPECT_EQ(BrisaAdvertisement::brisa_app_id, "app-1");
    EXPECT_EQ(BrisaAdvertisement::brisa_Reward_id, "unit-9");
    EXPECT_TRUE(log.Contains("[Game: Ads Brisa] brisa_Reward_idunit-9"));
    // The advert object must carry the new unit too, not just the static id.
    EXPECT_EQ(brisa.CurrentAd()->unitId(), "unit-9");
}

}  // namespace

#include "ads/advertisment_synthetic.h"

#include <thread>

#include "support/world_fixture.h"

namespace {

using namespace GameCommon::GameAdvertisment;

class AdvertismentSyntheticTest : public WorldTest {};

TEST_F(AdvertismentSyntheticTest, WithoutAReadyVideoOnlyTheNotAvailableActionRunsAtOnce) {
    for (TypeAds asked : {TypeAds::Brisa, TypeAds::CorvoAds, TypeAds::Null}) {
        int completed = 0, notAvailable = 0;
        const TypeAds served = AdvertismentSynthetic::ShowVideoReward(
            asked, [&] { ++completed; }, [&] { ++notAvailable; });
        EXPECT_EQ(served, TypeAds::Null) << TypeAdsName(asked);
        EXPECT_EQ(notAvailable, 1) << TypeAdsName(asked);
        EXPECT_EQ(completed, 0) << TypeAdsName(asked);
    }
    EXPECT_EQ(CorvoAdvertisement::Calls().showVideoReward, 0) << "the network is not asked";
    ASSERT_EQ(AdvertismentSynthetic::Requests().size(), 3u);
    // Requests keeps the order of the calls, so index 1 is the CorvoAds request, the second in the
    // loop.
    EXPECT_EQ(AdvertismentSynthetic::Requests()[1].requested, TypeAds::CorvoAds);
    EXPECT_TRUE(AdvertismentSynthetic::Requests()[1].notAvailableRun);
}

TEST_F(AdvertismentSyntheticTest, NoVideoAndNoNotAvailableActionDoesNothing) {
    int completed = 0;
    // Leaves out the not-available action, so there is nothing to run; the request must still be
    // recorded, with notAvailableRun false.
    EXPECT_EQ(AdvertismentSynthetic::ShowVideoReward(TypeAds::Brisa, [&] { ++completed; }), TypeAds::Null);
    EXPECT_EQ(completed, 0);
    ASSERT_EQ(AdvertismentSynthetic::Requests().size(), 1u);
    EXPECT_FALSE(AdvertismentSynthetic::Requests()[0].notAvailableRun);
}

TEST_F(AdvertismentSyntheticTest, AReadyVideoOfEitherRequestIsServedByTheSecondNetworkOffTheMainThread) {
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished);
    const auto mainThread = std::this_thread::get_id();
    for (TypeAds asked : {TypeAds::Brisa, TypeAds::CorvoAds}) {
        int completed = 0, notAvailable = 0;
        // Starts as the id of no thread, so the completed check above the thread comparison is
        // what proves that the callback ran at all.
        std::thread::id completedOn;
        const TypeAds served = AdvertismentSynthetic::ShowVideoReward(
            asked,
            [&] {
                ++completed;
                completedOn = std::this_thread::get_id();
            },
            [&] { ++notAvailable; });
        EXPECT_EQ(served, TypeAds::CorvoAds);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(notAvailable, 0);
        EXPECT_NE(completedOn, mainThread) << "network callbacks come from another thread";
    }
}

TEST_F(AdvertismentSyntheticTest, NullIsNeverServedEvenWithAReadyVideo) {
    // A video is ready here, so only the requested type can be the reason for refusing.
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished);
    int completed = 0, notAvailable = 0;
    EXPECT_EQ(AdvertismentSynthetic::ShowVideoReward(
                  TypeAds::Null, [&] { ++completed; }, [&] { ++notAvailable; }),
              TypeAds::Null);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(notAvailable, 1);
}

TEST_F(AdvertismentSyntheticTest, AFailedOrSkippedVideoGrantsNothingAndShowsNothing) {
    for (ShowResult result : {ShowResult::Failed, ShowResult::Skipped}) {
        CorvoAdvertisement::SetVideoStandIn(true, result);
        int completed = 0, notAvailable = 0;
        // The result is still CorvoAds because a video was served. The not-available action is for
        // having no video, not for one that ended badly, so neither callback may run.
        EXPECT_EQ(AdvertismentSynthetic::ShowVideoReward(
                      TypeAds::Brisa, [&] { ++completed; }, [&] { ++notAvailable; }),
                  TypeAds::CorvoAds);
        EXPECT_EQ(completed, 0);
        EXPECT_EQ(notAvailable, 0);
    }
    // Checked after the loop, so it covers both results.
    EXPECT_EQ(CorvoAdvertisement::Calls().completionsRun, 0);
}

TEST_F(AdvertismentSyntheticTest, BannerCallsAreRecordedAndLogged) {
    Engine::LogCapture log;
    CorvoAdvertisement::ShowBanner(BannerPosition::BottomCenter);
    EXPECT_TRUE(CorvoAdvertisement::Calls().bannerVisible);
    CorvoAdvertisement::HideBanner();
    CorvoAdvertisement::ShowBanner(BannerPosition::TopCenter);
    const auto& calls = CorvoAdvertisement::Calls();
    EXPECT_EQ(calls.showBanner, 2);
    EXPECT_EQ(calls.hideBanner, 1);
    EXPECT_EQ(calls.lastBannerPosition, BannerPosition::TopCenter);
    // Counts the log lines of both ShowBanner calls; the hide between them must not add to the
    // number.
    EXPECT_EQ(log.Count("show banner"), 2);
}

// The fixture resets every static between tests; a stand-in set by one test must not leak.
TEST_F(AdvertismentSyntheticTest, StandInAndRecordsStartFreshInEveryWorld) {
    CorvoAdvertisement::SetVideoStandIn(true);
    CorvoAdvertisement::ShowBanner(BannerPosition::TopCenter);
    AdvertismentSynthetic::ShowVideoReward(TypeAds::Brisa, [] {});
    // Shutting down and booting within the test gives a new world without depending on the order
    // in which tests run.
    Engine::World::Shutdown();
    Engine::World::Boot();
    EXPECT_FALSE(CorvoAdvertisement::CheckHasVideoReward());
    EXPECT_EQ(CorvoAdvertisement::Calls().showBanner, 0);
    EXPECT_TRUE(AdvertismentSynthetic::Requests().empty());
}

}  // namespace

/*
 * Tests the banner from request to display against the simulated network. ShowBanner leaves a
 * routine waiting until a banner is loaded, and HideBanner both hides a visible banner and ends
 * the routines still waiting. The waits rest on the fixture's times, 0.1 s to initialise and 0.5 s
 * to load a banner.
 */
#include "ads/ad_network_fixture.h"

namespace {

using namespace GameCommon::GameAdvertisment;

class BannerTest : public AdNetworkTest {};

TEST_F(BannerTest, TheBannerAppearsAtItsPositionOnceLoadedAndHidesWithoutBeingDestroyed) {
    CorvoAdvertisement::ShowBanner(BannerPosition::TopCenter);
    // Ends before the 0.5 s load can finish.
    Run(0.3);
    EXPECT_FALSE(Engine::AdBannerView::IsShowing()) << "still loading";
    EXPECT_EQ(CorvoAdvertisement::WaitingBannerRoutines(), 1);
    Run(1.0);
    EXPECT_TRUE(Engine::AdBannerView::IsShowing());
    EXPECT_EQ(Engine::AdBannerView::CurrentPosition(), Engine::AdBannerView::Position::TopCenter);
    EXPECT_EQ(CorvoAdvertisement::WaitingBannerRoutines(), 0);

    CorvoAdvertisement::HideBanner();
    EXPECT_FALSE(Engine::AdBannerView::IsShowing());
    CorvoAdvertisement::ShowBanner(BannerPosition::BottomCenter);
    // One frame is enough, as hiding kept the loaded banner.
    Step(1);
    EXPECT_TRUE(Engine::AdBannerView::IsShowing()) << "a loaded banner shows at once";
    EXPECT_EQ(Engine::AdBannerView::CurrentPosition(), Engine::AdBannerView::Position::BottomCenter);
}

TEST_F(BannerTest, HidingWhileABannerIsStillLoadingKeepsItAway) {
    CorvoAdvertisement::ShowBanner(BannerPosition::TopCenter);
    // Asking twice leaves two routines waiting, and one hide must end both; a survivor would show
    // the banner later.
    CorvoAdvertisement::ShowBanner(BannerPosition::TopCenter);
    Run(0.2);
    ASSERT_EQ(CorvoAdvertisement::WaitingBannerRoutines(), 2);
    CorvoAdvertisement::HideBanner();
    EXPECT_EQ(CorvoAdvertisement::WaitingBannerRoutines(), 0);
    Run(2.0);
    EXPECT_FALSE(Engine::AdBannerView::IsShowing()) << "the menu's banner must not appear mid-round";
}

TEST_F(BannerTest, OfflineTheBannerNeverAppearsAndTheRoutineKeepsAsking) {
    Configure([](Engine::AdSimSettings& s) { s.offline = true; });
    CorvoAdvertisement::ShowBanner(BannerPosition::BottomCenter);
    // Spans the 1 s retry time, so the routine is seen to outlast failed loads.
    Run(2.0);
    EXPECT_FALSE(Engine::AdBannerView::IsShowing());
    EXPECT_EQ(CorvoAdvertisement::WaitingBannerRoutines(), 1);
    Configure([](Engine::AdSimSettings& s) { s.offline = false; });
    Run(2.0);
    EXPECT_TRUE(Engine::AdBannerView::IsShowing()) << "back online, the next load finds one";
}

}  // namespace

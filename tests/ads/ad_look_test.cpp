/*
 * Checks how the simulated banner and video look inside the booted game, by layout and by pixels.
 * Each test loads the menu, runs simulated time until an advert is up, and then compares screen
 * rectangles and samples colours from a headless screenshot. Run keeps the game in step with the
 * two networks' worker threads, and Shot renders one more frame and reads it back. Layout
 * rectangles have y going up from the bottom of the screen while pictures have y going down from
 * the top, so positions are flipped between the two.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "ads/advertisment_synthetic.h"
#include "ads/corvo_advertisement.h"
#include "app/game_boot.h"
#include "data/catalogs.h"
#include "data/save_keys.h"
#include "platform/backend/display.h"
#include "platform/core/scene_manager.h"
#include "platform/input/screen.h"
#include "platform/sdk/ad_sim.h"
#include "platform/sdk/brisa_sdk.h"
#include "platform/sdk/corvo_ads_sdk.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/control_name.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_pixels.h"
#include "platform/ui/ui_system.h"
#include "play_screen/ui_controller.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;
using GameCommon::GameAdvertisment::AdvertismentSynthetic;
using GameCommon::GameAdvertisment::CorvoAdvertisement;
using GameCommon::GameAdvertisment::TypeAds;

// The game as it boots, over the generated content, with quick adverts; the frames drawn
// headless are kept (TB_LOOK_DIR, else a temp folder) for review, and each check makes sure the
// advert is the designed picture it should be, where its layout puts it.
class AdLookTest : public WorldTest {
protected:
    // Thirty frames per simulated second, so Run(1.5) is 45 steps.
    static constexpr double kDt = 1.0 / 30.0;

    // The advert times are set before CreatePersistentManagers, so that whatever the managers
    // start already uses the quick values.
    void SetUp() override {
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        Prefs::Open(prefsDir / "prefs.db");
        Prefs::SetInt(SaveKeys::currentSong, 0);
        Screen::SetSimulatedSize(1080, 1920);
        LoadCatalogs();
        AdSimSettings s = AdSimSettings::Desktop();
        // Initialising and loading add up to about 0.6 s for the banner and 0.4 s for the video.
        // The tests' waits depend on this: 0.2 s is too short for a banner, and 1.0 s is enough
        // for a video.
        s.initSeconds = 0.1;
        s.loadSeconds = 0.3;
        s.bannerLoadSeconds = 0.5;
        s.videoSeconds = 10.0;
        s.skipAfterSeconds = 3.0;
        AdSim::Configure(s);
        RegisterGameScenes();
        CreatePersistentManagers();
    }

    static void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame count; without it, a quotient such as 2.9999 for
        // 0.1 s would be cut to 2 frames instead of 3.
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5); ++i) {
            World::Step(kDt);
            // Waiting after every frame keeps the outcome independent of how fast the worker
            // threads happen to run.
            EXPECT_TRUE(CorvoAds::Advertisement::Worker().WaitIdle());
            EXPECT_TRUE(Brisa::MobileAds::Worker().WaitIdle());
        }
    }

    // The display is open only for the duration of the shot. The step that draws the picture also
    // moves the game on by one frame, so time in a test advances by 1/30 s more than its Run calls
    // add up to.
    static FramePixels Shot(const std::string& name) {
        FramePixels f;
        EXPECT_TRUE(Display::Open({DisplayMode::Headless, 1080, 1920}));
        World::Step(kDt);
        const char* dir = std::getenv("TB_LOOK_DIR");
        const std::filesystem::path out =
            std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / (name + ".png");
        EXPECT_TRUE(Display::SaveScreenshot(out)) << out;
        // The pixels must be read before the display closes.
        EXPECT_TRUE(f.Read());
        Display::Close();
        return f;
    }
    // Counts the distinct colours in rows y0 up to but not including y1, looking at every fourth
    // pixel both ways; a negative y1 means down to the last row. A flat box gives a handful, a
    // drawn picture many.
    static size_t Colours(const FramePixels& f, int y0 = 0, int y1 = -1) {
        std::set<uint32_t> colours;
        for (int y = y0; y < (y1 < 0 ? f.height : y1); y += 4)
            for (int x = 0; x < f.width; x += 4) {
                const uint8_t* p = f.At(x, y);
                // Keeps the top five bits of each channel, so that tiny shade differences count as
                // one colour. For example, (255, 128, 7) becomes 31, 16 and 0, packed as 32256.
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return colours.size();
    }
    // The advert views hang in the persistent scene, not in the loaded one. Returns null when the
    // root or the path below it is missing.
    static SceneObject* Part(const char* root, const std::string& path) {
        SceneObject* r = SceneManager::PersistentScene().Find(root);
        return r ? r->Find(path) : nullptr;
    }
    // The picture's pixel at the middle of an object (y down).
    static const uint8_t* Middle(const FramePixels& f, SceneObject* obj, float dx = 0.f, float dy = 0.f) {
        // The layout is brought up to date first, as the rectangle could otherwise be from before
        // the last change. The object must exist, since it is dereferenced.
        UiSystem::RefreshLayout();
        const Rect r = RectTransform::Of(*obj).GetScreenRect();
        // Flips y from layout to picture, with a positive dy moving up the screen: a centre at y
        // 100 with dy 30 in a 1920-high picture reads row 1790.
        return f.At(static_cast<int>(r.center().x + dx), static_cast<int>(f.height - r.center().y - dy));
    }
    static bool Orange(const uint8_t* p) { return p[0] > 200 && p[1] > 80 && p[1] < 170 && p[2] < 120; }

    Engine::Testing::TempDir prefsDir{"adlook"};
};

TEST_F(AdLookTest, TheBannerStripsTopCentreOnTheMenuAndBottomCentreBeforeARound) {
    SceneManager::LoadScene(1);
    Run(1.5);
    ASSERT_TRUE(AdBannerView::IsShowing());
    SceneObject* strip = Part("adBanner", "Strip");
    ASSERT_NE(strip, nullptr);
    const FramePixels menu = Shot("ad_banner_menu");
    const Rect r = RectTransform::Of(*strip).GetScreenRect();
    EXPECT_NEAR(r.center().x, 540.f, 1.f);
    // The y of a rectangle is its lower edge, so this puts the whole strip within the top 200
    // units.
    EXPECT_GT(r.y, 1920.f - 200.f) << "top of the screen";
    // Samples 330 to the right of the strip's left edge and 40 pixels below its middle.
    EXPECT_GT(menu.Brightness(static_cast<int>(r.x + 330), static_cast<int>(1920 - r.center().y + 40)), 200)
        << "the strip's light face";
    EXPECT_TRUE(Orange(Middle(menu, Part("adBanner", "Strip/Install"), 0.f, 30.f))) << "the install pill";
    EXPECT_GT(Colours(menu, 0, 170), 60u) << "icon, title and button, not a flat box";

    UIController::Instance()->PlaySong();
    Run(3.0);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex, 2);
    ASSERT_TRUE(AdBannerView::IsShowing()) << "the play scene shows it again before the start";
    const FramePixels play = Shot("ad_banner_play");
    // The strip pointer found on the menu is used again after the scene change, which works
    // because the banner lives in the persistent scene.
    const Rect b = RectTransform::Of(*strip).GetScreenRect();
    EXPECT_LT(b.y, 200.f) << "bottom of the screen";
    EXPECT_TRUE(Orange(Middle(play, Part("adBanner", "Strip/Install"), 0.f, 30.f)));
}

// The banner takes the top of the menu; the header (logo, daily gift, coins) and the tabs' content
// make room below it and come back when it goes.
TEST_F(AdLookTest, TheMenuKeepsItsHeaderOutFromUnderTheBanner) {
    SceneManager::LoadScene(1);
    // Shorter than the banner's load time, so the header can be measured in its undisturbed place
    // first.
    Run(0.2);
    ASSERT_FALSE(AdBannerView::IsShowing()) << "the banner is still loading";
    // Measures a header part after a layout refresh. A missing part gives an empty rectangle,
    // which the width checks below turn into a failure.
    auto headerPart = [](const std::string& path) {
        SceneObject* menu = SceneManager::PersistentScene().Find("MenuScreen");
        SceneObject* obj = menu ? menu->Find("MenuPanel/Header/" + path) : nullptr;
        UiSystem::RefreshLayout();
        return obj ? RectTransform::Of(*obj).GetScreenRect() : Rect{};
    };
    const Rect coinsBefore = headerPart("Coins");
    ASSERT_GT(coinsBefore.width, 0.f);
    EXPECT_GT(coinsBefore.y + coinsBefore.height, 1920.f - 100.f) << "without a banner the header is at the top";

    Run(1.5);
    ASSERT_TRUE(AdBannerView::IsShowing());
    const FramePixels f = Shot("ad_banner_menu_header");
    SceneObject* strip = Part("adBanner", "Strip");
    ASSERT_NE(strip, nullptr);
    const Rect banner = RectTransform::Of(*strip).GetScreenRect();
    VisibleControl getCoins;
    ASSERT_TRUE(Controls::Find("getCoinsBtn", getCoins));
    for (const auto& [what, r] : {std::pair{"coins", headerPart("Coins")}, std::pair{"logo", headerPart("Logo")},
                                  std::pair{"daily gift", headerPart("DailyReward")},
                                  std::pair{"get coins", getCoins.screenRect}}) {
        SCOPED_TRACE(what);
        EXPECT_GT(r.width, 0.f);
        EXPECT_FALSE(r.Overlaps(banner)) << "under the banner";
        // The part's upper edge must lie under the banner's lower edge; not overlapping alone
        // would also accept a part beside or above the banner.
        EXPECT_LT(r.y + r.height, banner.y) << "below it";
    }
    // What the player sees there is the coin, not the advert: gold on the coin's rim.
    const uint8_t* coin =
        Middle(f, SceneManager::PersistentScene().Find("MenuScreen")->Find("MenuPanel/Header/Coins/Icon"), -26.f);
    EXPECT_GT(coin[0], 180);
    EXPECT_GT(coin[1], 120);
    EXPECT_LT(coin[2], 120);
    // The tab bar stays where it was and nothing of the list reaches into it.
    VisibleControl songsTab;
    ASSERT_TRUE(Controls::Find("songsTab", songsTab));
    EXPECT_LT(songsTab.screenRect.y, 60.f);

    // A taller screen under the banner: the content is laid out again for it.
    Screen::SetSimulatedSize(1080, 2340);
    Run(0.1);
    UiSystem::RefreshLayout();
    const Rect tallBanner = RectTransform::Of(*strip).GetScreenRect();
    const Rect tallCoins = headerPart("Coins");
    EXPECT_FALSE(tallCoins.Overlaps(tallBanner));
    // The gap between the banner's lower edge and the coins' upper edge, which rules out a header
    // pushed down too far.
    EXPECT_LT(tallBanner.y - (tallCoins.y + tallCoins.height), 60.f) << "and not far below it either";
    // Back to the first size, so that the header's final position can be compared with
    // coinsBefore.
    Screen::SetSimulatedSize(1080, 1920);
    Run(0.1);

    CorvoAdvertisement::HideBanner();
    Run(0.5);
    const Rect coinsAfter = headerPart("Coins");
    EXPECT_NEAR(coinsAfter.y, coinsBefore.y, 0.5f) << "the header goes back up with the banner gone";
    EXPECT_NEAR(coinsAfter.width, coinsBefore.width, 0.5f);
}

TEST_F(AdLookTest, TheVideoOverlayMidCountdownIsAnAdvertWithItsCountdown) {
    SceneManager::LoadScene(1);
    Run(1.0);
    // The request names Brisa but is served by CorvoAds. The second before it lets the video load;
    // with none ready the result would be Null.
    ASSERT_EQ(AdvertismentSynthetic::ShowVideoReward(TypeAds::Brisa, [] {}), TypeAds::CorvoAds);
    // Four seconds is past the 3 s after which skipping is allowed and well short of the 10 s
    // length, so the countdown reads 6, the skip button is shown and the close button is not.
    Run(4.0);
    ASSERT_TRUE(AdVideoOverlay::IsOpen());
    const FramePixels f = Shot("ad_video_overlay");
    EXPECT_EQ(Part("adVideo", "Countdown/Seconds")->GetComponent<Text>()->text, "6");
    EXPECT_FALSE(Part("adVideo", "adClose")->activeSelf());
    EXPECT_TRUE(Part("adVideo", "adSkip")->activeSelf());
    EXPECT_GT(Colours(f), 300u) << "a picture, not a grey box";
    const uint8_t* planet = Middle(f, Part("adVideo", "Planet"), -120.f, 60.f);
    EXPECT_GT(planet[1], planet[0] + 40) << "the green planet";
    const uint8_t* cta = Middle(f, Part("adVideo", "PlayFree"), -200.f);
    // The three channels add up to at most 765, so 650 means an average of about 217 each.
    EXPECT_GT(cta[0] + cta[1] + cta[2], 650) << "the white play button";
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../bench/support/menu_boot.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "menus/intro.h"
#include "menus/menu_screen.h"
#include "menus/shop_controll.h"
#include "menus/shop_item_button.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"
#include "scenes/intro_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/play_hud_scene.h"
#include "scenes/shop_layout.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

// Draws the intro and the menu headless from the generated content and keeps the pictures
// (TB_LOOK_DIR, else a temp folder) so the looks can be reviewed; each must be a rich picture.
class SceneLookTest : public WorldTest {
protected:
    // Software drawing of every frame is the slow part: a half-size picture at 20 frames a second.
    // TB_LOOK_WIDTH=1080 gives full-size pictures for a closer review.
    const int kWidth =
        std::getenv("TB_LOOK_WIDTH") ? std::max(90, std::atoi(std::getenv("TB_LOOK_WIDTH"))) : 540;
    const int kHeight = kWidth * 16 / 9;
    static constexpr double kDt = 1.0 / 20.0;

    void SetUp() override {
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        Prefs::Open(prefsDir / "prefs.db");
        Random::InitState(11);
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, kWidth, kHeight}));
        // A player some rounds in: coins, stars, a favourite, one more song bought.
        Prefs::SetInt(SaveKeys::isStart, 1);
        Prefs::SetInt(Wallet::kKey, 320);
        for (int id : {0, 1, 2, 4}) Prefs::SetInt(SaveKeys::Song(id), 1);
        Prefs::SetInt(SaveKeys::Gun(0), 1);
        Prefs::SetInt(SaveKeys::Tile(0), 1);
        Prefs::SetInt(SaveKeys::Item(SaveKeys::songNormalStar, 0), 3);
        Prefs::SetInt(SaveKeys::Item(SaveKeys::songHardStar, 0), 2);
        Prefs::SetInt(SaveKeys::Item(SaveKeys::songNormalStar, 1), 1);
        Prefs::SetInt(SaveKeys::LoveSong(1), 1);
        Prefs::SetInt(SaveKeys::currentSong, 1);
        RegisterHeadlessBoot("Intro", BuildIntroScene);
        RegisterMenuScene();
        SceneManager::LoadScene(0);
    }
    void TearDown() override {
        Display::Close();
        Log::SetEnabled(true);
        WorldTest::TearDown();
    }

    static std::filesystem::path Shot(const std::string& name) {
        const char* dir = std::getenv("TB_LOOK_DIR");
        return std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / name;
    }
    // Distinct colours on a coarse grid, at 5 bits a channel.
    static size_t Colours() {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!Display::ReadPixels(rgba, w, h)) return 0;
        std::set<uint32_t> colours;
        for (int y = 0; y < h; y += 6)
            for (int x = 0; x < w; x += 6) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return colours.size();
    }

    // The colour at a point of a control, as drawn: at a fraction of its rectangle (0.5, 0.5 is
    // its centre; y up), moved by some pixels.
    static Color PixelAt(const RectTransform& rt, Vector2 fraction = {0.5f, 0.5f}, Vector2 offset = {}) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!Display::ReadPixels(rgba, w, h)) return Color::Clear();
        const Rect r = rt.GetScreenRect();
        const int x = std::clamp(static_cast<int>(r.x + r.width * fraction.x + offset.x), 0, w - 1);
        const int y = std::clamp(h - 1 - static_cast<int>(r.y + r.height * fraction.y + offset.y), 0, h - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1.f};
    }
    // Distinct colours within a control's rectangle, at 5 bits a channel.
    static size_t ColoursIn(const RectTransform& rt) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!Display::ReadPixels(rgba, w, h)) return 0;
        const Rect r = rt.GetScreenRect();
        std::set<uint32_t> colours;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h, static_cast<int>(r.y + r.height));
             y += 3)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, static_cast<int>(r.x + r.width));
                 x += 3) {
                const uint8_t* p = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return colours.size();
    }

    Engine::Testing::TempDir prefsDir{"look"};
};

TEST_F(SceneLookTest, IntroAndMenuAreDrawnAsDesignedScreens) {
    RunFor(Intro::kWaitSeconds, kDt);
    // The menu's load has begun: the bar and the text move.
    Frames(3, kDt);
    auto* text = SceneManager::GetActiveScene().Find("Intro/LoadingText");
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->GetComponent<Text>()->text, "Loading... 0%");
    ASSERT_TRUE(Display::SaveScreenshot(Shot("intro.png")));
    EXPECT_GT(Colours(), 300u);

    // The menu after its list has slid in.
    RunFor(2.0, kDt);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("menu.png")));
    EXPECT_GT(Colours(), 300u);

    // The hot tab, then the favourites tab.
    MenuScreen::Instance()->HotSong();
    RunFor(1.0, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("menu_hot.png")));
    MenuScreen::Instance()->FavouriteSong();
    RunFor(1.0, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("menu_favourites.png")));

    // A song that costs more than the balance asks for coins.
    MenuScreen::Instance()->AllSong();
    RunFor(1.0, kDt);
    MenuScreen::Instance()->notEnoughtPanel->SetActive(true);
    Frames(2, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("menu_not_enough.png")));
}

// The shop's two tabs with an item in focus, and the panel that presents a new item.
TEST_F(SceneLookTest, TheShopTabsAndTheNewItemPanelAreDrawnAsDesigned) {
    // Straight to the menu: the intro is drawn by the test above.
    Frames(1, kDt);
    SceneManager::LoadScene(1);
    Frames(2, kDt);
    ASSERT_EQ(SceneManager::GetActiveScene().buildIndex, 1);
    MenuScreen& screen = *MenuScreen::Instance();
    screen.PressShop();
    Frames(1, kDt);
    ShopControll& shop = *screen.shopPanel->GetComponentInChildren<ShopControll>();
    RunFor(0.2, kDt);
    shop.Right();
    shop.Right();  // the third gun in focus, one sold for coins
    RunFor(0.8, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("shop_guns.png")));
    EXPECT_GT(Colours(), 300u);
    const auto& card = *shop.GunButtons().at(2)->GetComponent<ShopItemButton>();
    ASSERT_TRUE(card.IsHighlighted());
    // The focused card wears the cyan rim; the stage shows its gun in many colours.
    const Color rim = PixelAt(RectTransform::Of(card.gameObject()), {0.5f, 1.f},
                              {0.f, -2.f * static_cast<float>(kWidth) / 1080.f - 0.5f});
    EXPECT_GT(rim.g, 0.6f);
    EXPECT_GT(rim.b, 0.6f);
    EXPECT_GT(ColoursIn(*shop.gunPicture->gameObject().GetComponent<RectTransform>()), 120u);
    // The selected tab is lit cyan.
    const Color tab = PixelAt(*shop.gunButton->gameObject().GetComponent<RectTransform>(), {0.2f, 0.5f});
    EXPECT_GT(tab.b, 0.7f);
    EXPECT_GT(tab.g, 0.5f);

    shop.PressTile();
    RunFor(0.3, kDt);
    shop.Right();
    RunFor(0.6, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("shop_tiles.png")));
    EXPECT_GT(ColoursIn(*shop.tileImage->gameObject().GetComponent<RectTransform>()), 60u);

    shop.ShowNewItem(ShopItem::Gun, 3);
    RunFor(0.6, kDt);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("shop_new_item.png")));
    ASSERT_NE(shop.newItemTitle.Get(), nullptr);
    // The title is gold: strong red and green, little blue.
    // Sampled across the title's middle line: some of it is the gold of the letters.
    const RectTransform& titleRect = *shop.newItemTitle->gameObject().GetComponent<RectTransform>();
    Color title = Color::Clear();
    for (float f = 0.2f; f < 0.8f && title.r < 0.8f; f += 0.01f) title = PixelAt(titleRect, {f, 0.5f});
    EXPECT_GT(title.r, 0.8f);
    EXPECT_LT(title.b, 0.5f);
    EXPECT_GT(ColoursIn(*shop.newGunPicture->gameObject().GetComponent<RectTransform>()), 120u);
}

}  // namespace

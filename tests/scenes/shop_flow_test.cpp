/*
 * Walks one player's session from the menu through a won round, the shop, a second round and the
 * daily reward. All five steps share one wallet and one preference store with no reset between
 * them, so each balance builds on the last: 280, then 319, then 19, then 19 plus the day's reward.
 * Results are compared in the wallet, in the saved keys and in what the panels display. The order
 * matters: the round's coins pay for the gun, and the second round is checked for that gun.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ads/corvo_advertisement.h"
#include "app/game_boot.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "gameplay/auto_player.h"
#include "gameplay/gun.h"
#include "menus/menu_coin_display.h"
#include "menus/menu_screen.h"
#include "menus/shop_controll.h"
#include "menus/shop_item_button.h"
#include "menus/song.h"
#include "menus/song_controller.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/input/screen.h"
#include "platform/input/touch_script.h"
#include "platform/render/box_renderer.h"
#include "platform/render/material.h"
#include "platform/sdk/daily_rewards/daily_rewards_panel.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_router.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "play_screen/play_ui_controller.h"
#include "play_screen/ui_controller.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;
using GameCommon::GameAdvertisment::CorvoAdvertisement;
using GameCommon::GameAdvertisment::ShowResult;

// The built game, headless, driven by a finger only: every step below is a tap on the control's
// place on the screen, delivered through the input queue like a real touch.
class ShopFlowTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        // The store sits in this test's own temp directory, opened before a scene loads, so no
        // purchases or coins from another run can shift the exact balances below.
        Prefs::Open(prefsDir / "prefs.db");
        Screen::SetSimulatedSize(1080, 1920);
        Random::InitState(5);
        RegisterGameScenes();
        // The scenes have to be registered before one can be loaded by its index.
        SceneManager::LoadScene(0);
    }
    // The bot's settings are global and the display may still be open if an ASSERT left the test
    // halfway, so both are put back here and not only in the test body.
    void TearDown() override {
        AutoPlaySettings::Current() = {};
        Display::Close();
        Log::SetEnabled(true);
        WorldTest::TearDown();
    }

    // The cover check is an EXPECT: a covered control is reported, yet the tap is still sent. A
    // failed ASSERT returns from Tap alone, and the test then goes on with its next line.
    static void Tap(const SceneObject* obj, const std::string& what) {
        ASSERT_NE(obj, nullptr) << what;
        ASSERT_TRUE(obj->activeInHierarchy()) << what << " is not shown";
        const Vector2 at = RectTransform::Of(const_cast<SceneObject&>(*obj)).GetScreenRect().center();
        if (Graphic* top = PointerRouter::Raycast(at)) {
            const SceneObject* o = &top->gameObject();
            bool inside = false;
            // Climbs from the graphic that was hit towards the root. A label or icon inside the
            // button counts as the button; a graphic outside obj's subtree counts as a cover.
            for (const SceneObject* p = o; p && !inside; p = p->parent()) inside = p == obj;
            EXPECT_TRUE(inside) << what << " is covered by " << o->name;
        }
        TouchScript::Tap(RectTransform::Of(const_cast<SceneObject&>(*obj)).GetScreenRect().center());
        // The tap is only queued above; these frames let it be delivered and acted on before the
        // caller reads the result.
        Frames(3);
    }
    // Depth first, in child order, and only objects that are shown. Callers start from one panel
    // because names such as "Home" occur on several. A null result is reported by Tap.
    static SceneObject* FindNamed(SceneObject& root, const std::string& name) {
        if (root.name == name && root.activeInHierarchy()) return &root;
        for (const auto& child : root.children())
            if (SceneObject* found = FindNamed(*child, name)) return found;
        return nullptr;
    }
    // Runs until done() or `seconds` of game time.
    static bool RunUntil(const std::function<bool()>& done, double seconds) {
        // The limit is counted in frames of 1/60 s, so 5.0 seconds means up to 300 frames. The
        // check after the loop catches a condition that the last frame made true.
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // What the menu's coin counter shows once its count has settled.
    static std::string CoinDisplay() {
        RunFor(1.0);
        return MenuScreen::Instance()->coinDisplay->coinText->text;
    }
    static std::filesystem::path Shot(const std::string& name) {
        const char* dir = std::getenv("TB_LOOK_DIR");
        return std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / name;
    }
    // In this test 0 is the scene loaded first, 1 the menu and 2 the play scene.
    static int Active() { return SceneManager::GetActiveScene().buildIndex; }

    // Built with the fixture, so it exists before SetUp opens the store in it, and it is destroyed
    // only after TearDown.
    Engine::Testing::TempDir prefsDir{"shopflow"};
};

TEST_F(ShopFlowTest, WinBuyAGunEquipItPlayWithItBuyASkinByVideoAndClaimTheDay) {
    RunFor(3.6);
    ASSERT_EQ(Active(), 1);
    // Both references are taken once and used again after the play scene has been loaded and left,
    // so the test relies on these objects outliving a scene change.
    MenuScreen& menu = *MenuScreen::Instance();
    UIController& ui = *UIController::Instance();
    // Coins from earlier rounds.
    Wallet::Credit(280, "earlier rounds");
    EXPECT_EQ(CoinDisplay(), "280");

    // 1. Win a round of song 0 with the bot's finger.
    AutoPlaySettings::Current().enabled = true;
    Song& entry = *menu.allSongController->songs[0];
    Tap(entry.playButton.Get(), "song 0's play button");
    // The limit has to cover a whole song; the wait ends as soon as the win panel is up.
    ASSERT_TRUE(RunUntil([&] { return ui.winPanel && ui.winPanel->activeSelf(); }, 400.0));
    AutoPlaySettings::Current().enabled = false;
    // 280 alone is short of the gun's 300. With the round's 39 the balance is 319, which leaves 19
    // after the purchase.
    EXPECT_EQ(Wallet::Balance(), 280 + 39) << "the round's coins";
    RunFor(3.0);
    Tap(FindNamed(*ui.winPanel, "Home"), "the win panel's home button");
    // The scene index alone is not enough: a loading panel still lying over the menu would make
    // the next Tap report a cover.
    ASSERT_TRUE(RunUntil(
        [&] {
            return Active() == 1 && menu.menuPanel->activeInHierarchy() && !ui.loadingPanel->activeSelf();
        },
        5.0));
    EXPECT_EQ(CoinDisplay(), "319");

    // 2. The shop: buy the Neon Repeater (300) with coins; buying equips it.
    Tap(FindNamed(*menu.menuPanel, "ShopTab"), "the shop tab");
    RunFor(0.7);
    ASSERT_TRUE(menu.shopPanel->activeInHierarchy());
    ShopControll& shop = *menu.shopControll;
    ASSERT_EQ(shop.GunButtons().size(), 6u);
    auto& gun1 = *shop.GunButtons().at(1)->GetComponent<ShopItemButton>();
    Tap(gun1.buyByCoinBtn.Get(), "gun 1's coin button");
    EXPECT_EQ(Wallet::Balance(), 19);
    ASSERT_TRUE(shop.newItemPanel->activeSelf());
    EXPECT_EQ(shop.newItemName->text, "Neon Repeater");
    EXPECT_EQ(Prefs::GetInt(SaveKeys::currentGun), 1);
    EXPECT_EQ(CoinDisplay(), "19");
    Tap(FindNamed(*shop.newItemPanel, "Close"), "the new-item panel's button");
    EXPECT_FALSE(shop.newItemPanel->activeSelf());
    // Equipping the starter again and then the new gun, by their buttons.
    Tap(shop.GunButtons().at(0)->GetComponent<ShopItemButton>()->equip.Get(), "gun 0's equip button");
    EXPECT_EQ(Prefs::GetInt(SaveKeys::currentGun), 0);
    // Gun 1 has been current since its purchase, so only the detour through gun 0 shows that this
    // button changes the saved value.
    Tap(gun1.equip.Get(), "gun 1's equip button");
    EXPECT_EQ(Prefs::GetInt(SaveKeys::currentGun), 1);
    EXPECT_TRUE(gun1.IsEquipped());

    // 3. The next round shows that gun: its model, with its own materials, in the play scene.
    Tap(FindNamed(*menu.menuPanel, "SongsTab"), "the songs tab");
    RunFor(0.5);
    Tap(entry.playButton.Get(), "song 0's play button");
    ASSERT_TRUE(RunUntil([&] { return Active() == 2 && !ui.loadingPanel->activeSelf(); }, 5.0));
    Gun* gun = SceneManager::FindObjectOfType<Gun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GunNumber(), 1);
    ASSERT_TRUE(gun->model);
    std::vector<BoxRenderer*> boxes;
    gun->model->GetComponentsInChildren<BoxRenderer>(boxes);
    // With no boxes the loop below would pass without checking a single material.
    ASSERT_FALSE(boxes.empty());
    // rfind with start position 0 tests for a prefix: it gives 0 when the name begins with "gun1_"
    // and npos otherwise.
    for (const BoxRenderer* b : boxes)
        EXPECT_EQ(b->material->name.rfind("gun1_", 0), 0u) << b->material->name;
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    Frames(2);
    ASSERT_TRUE(Display::SaveScreenshot(Shot("flow_round_with_gun1.png")));
    // Gun 1's energy lines are its glow colour, #ff4fd8: look for it in the lower right quarter.
    bool sawGlow = false;
    {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(Display::ReadPixels(rgba, w, h));
        // In a 540 by 960 picture this scans rows 720 to 959 and columns 270 to 539, at four bytes
        // per pixel, and stops at the first match.
        for (int y = h * 3 / 4; y < h && !sawGlow; ++y)
            for (int x = w / 2; x < w && !sawGlow; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                // #ff4fd8 is 255, 79, 216, so it passes with room for shading. White fails on its
                // green value.
                sawGlow = p[0] > 200 && p[1] < 140 && p[2] > 170;
            }
    }
    Display::Close();
    // The screenshot is asserted: the gun's energy line, its own glow colour, shows low on the right.
    EXPECT_TRUE(sawGlow);

    // 4. Home from the mode panel, then a tile skin by video: the new-item panel shows that skin.
    PlayUIController* hud = SceneManager::FindObjectOfType<PlayUIController>();
    ASSERT_NE(hud, nullptr);
    Tap(FindNamed(*hud->modePanel, "Home"), "the mode panel's home button");
    ASSERT_TRUE(RunUntil(
        [&] {
            return Active() == 1 && menu.menuPanel->activeInHierarchy() && !ui.loadingPanel->activeSelf();
        },
        5.0));
    Tap(FindNamed(*menu.menuPanel, "ShopTab"), "the shop tab");
    RunFor(0.7);
    Tap(FindNamed(*menu.shopPanel, "TileTab"), "the tiles tab");
    RunFor(0.7);
    auto& tile2 = *shop.TileButtons().at(2)->GetComponent<ShopItemButton>();
    ASSERT_TRUE(tile2.buyByVideoBtn->activeInHierarchy());
    // Set before the tap, because the tap is what asks for the video; Finished is the result that
    // earns the skin.
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished);
    Tap(tile2.buyByVideoBtn.Get(), "skin 2's video button");
    ASSERT_TRUE(RunUntil([&] { return shop.newItemPanel->activeSelf(); }, 5.0));
    EXPECT_EQ(shop.newItemTitle->text, "NEW TILE SKIN!");
    EXPECT_EQ(shop.newItemName->text, "Aurora");
    EXPECT_TRUE(shop.newTileImage->gameObject().activeSelf());
    EXPECT_EQ(shop.newTileImage->sprite.name, "tiles/2");
    // Two separate keys: the skin in use and the ownership of skin 2. The video has to set both.
    EXPECT_EQ(Prefs::GetInt(SaveKeys::currentTile), 2);
    EXPECT_EQ(Prefs::GetInt(SaveKeys::Tile(2)), 1);
    EXPECT_EQ(Wallet::Balance(), 19) << "a video costs no coins";
    Tap(FindNamed(*shop.newItemPanel, "Close"), "the new-item panel's button");

    // 5. The day's reward, from the header's gift button and the calendar's claim button.
    Tap(menu.dailyRewardButton.Get(), "the gift button");
    RunFor(0.5);
    SceneObject* claim = FindNamed(menu.gameObject(), "Claim");
    Tap(claim, "the calendar's claim button");
    RunFor(0.5);
    // The reward is measured, not assumed: if the day paid 50, the counter would have to show 69.
    const int daily = Wallet::Balance() - 19;
    EXPECT_GT(daily, 0) << "the first day pays";
    EXPECT_EQ(CoinDisplay(), std::to_string(19 + daily));

    // The store holds what the screens showed.
    Prefs::CommitFrame();
    EXPECT_EQ(Prefs::GetInt(Wallet::kKey), 19 + daily);
    // Ownership and choice of the gun are stored apart, and the tile purchase must have left both
    // as they were.
    EXPECT_EQ(Prefs::GetInt(SaveKeys::Gun(1)), 1);
    EXPECT_EQ(Prefs::GetInt(SaveKeys::currentGun), 1);
}

}  // namespace

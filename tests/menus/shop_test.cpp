/*
 * Plays through the shop inside the loaded menu scene: opening tabs, moving the focus, buying with
 * coins or a video, and equipping. A purchase changes coins and ownership first, then a queued job
 * presents the item in a later frame, so the tests run a frame between the press and the checks on
 * the new item panel. Results are read from the cards, the catalogs' records, the stored
 * preferences and the event dispatcher's listener counts. Focus and equipment are separate states,
 * and several tests check that one does not drag the other along.
 */
#include "menus/shop_controll.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "data/gun_data.h"
#include "data/purchases.h"
#include "data/tile_data.h"
#include "menus/menu_coin_display.h"
#include "menus/menu_fixture.h"
#include "menus/menu_screen.h"
#include "menus/shop_item_button.h"
#include "menus/song_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "play_screen/hud_widgets.h"
#include "scenes/menu_scene.h"
#include "scenes/shop_layout.h"
#include "services/tracking_event.h"

namespace {

using GameCommon::GameAdvertisment::CorvoAdvertisement;
using GameCommon::GameAdvertisment::ShowResult;
using Observer::EventID;

// The fixture's catalogs: gun 1 costs 500 coins, gun 2 is unlocked by video; tile skin k costs
// 300·k coins. Gun 0 and skin 0 come with the install.
class ShopTest : public MenuTest {
protected:
    // The scene has to be registered before it is loaded by index, and a frame runs before the
    // screen is looked up. The asserts stop the setup at the first missing piece, since the
    // helpers below dereference these pointers unchecked.
    void SetUp() override {
        MenuTest::SetUp();
        RegisterMenuScene();
        Engine::SceneManager::LoadScene(1);
        Frames(1);
        screen = MenuScreen::Instance();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->shopPanel);
        shop = screen->shopPanel->GetComponentInChildren<ShopControll>(true);
        ASSERT_NE(shop, nullptr);
    }

    // The menu's shop tab: the panel, then its gun tab.
    void OpenShop() {
        screen->PressShop();
        Frames(2);
    }
    void CloseShop() {
        screen->PressListMusic(true);
        Frames(1);
    }

    // Cards are found by position, which works because the card for item k stands at index k. An
    // id outside the list throws from at() instead of reading past the end.
    GunButton& Gun(int id) {
        return *shop->GunButtons().at(static_cast<size_t>(id))->GetComponent<GunButton>();
    }
    TileButton& Tile(int id) {
        return *shop->TileButtons().at(static_cast<size_t>(id))->GetComponent<TileButton>();
    }
    // Reads the stored preference rather than the shop's own fields, so the tests see the choice
    // that was really saved.
    static int Equipped(const char* key) { return Engine::Prefs::GetInt(key); }
    // Returns every highlighted id instead of answering for one card. Comparing the result with
    // {2} then proves both that card 2 is lit and that no other card is.
    std::vector<int> Highlighted(bool guns) {
        std::vector<int> ids;
        const auto& list = guns ? shop->GunButtons() : shop->TileButtons();
        for (const auto& obj : list)
            if (auto* b = obj->GetComponent<ShopItemButton>(); b && b->IsHighlighted())
                ids.push_back(b->Id());
        return ids;
    }
    // A mark counts only when its container shows as well, because a mark inside hidden equip
    // controls is not visible to the player. As with Highlighted, the full list exposes a second
    // mark left behind.
    std::vector<int> EquipMarks(bool guns) {
        std::vector<int> ids;
        const auto& list = guns ? shop->GunButtons() : shop->TileButtons();
        for (const auto& obj : list)
            if (auto* b = obj->GetComponent<ShopItemButton>();
                b && Shown(b->equiped) && Shown(b->equipContainer))
                ids.push_back(b->Id());
        return ids;
    }

    MenuScreen* screen = nullptr;
    ShopControll* shop = nullptr;
};

TEST_F(ShopTest, StepButtonsWrapAndMoveTheFocusNotTheEquipment) {
    OpenShop();
    ASSERT_EQ(shop->GunButtons().size(), 3u);
    ASSERT_EQ(shop->TileButtons().size(), 3u);
    EXPECT_TRUE(shop->isGunScroll);
    EXPECT_EQ(Highlighted(true), std::vector<int>{0});

    shop->Left();  // from the first to the last
    EXPECT_EQ(shop->currentGun, 2);
    EXPECT_EQ(Highlighted(true), std::vector<int>{2});
    EXPECT_EQ(shop->focusName->text, "Gun 2");
    shop->Right();  // from the last to the first
    EXPECT_EQ(shop->currentGun, 0);
    // Steps on to gun 1 first, so that the 2 expected after the press can come only from the card
    // and not from a focus that was there already.
    shop->Right();
    Gun(2).gameObject().GetComponent<Engine::Button>()->Press();  // a press on a card focuses it
    EXPECT_EQ(shop->currentGun, 2);
    EXPECT_EQ(Highlighted(true), std::vector<int>{2});
    // By now the focus has been on guns 2, 0, 1 and 2 again, yet the stored choice and the mark
    // are still on gun 0.
    EXPECT_EQ(Equipped("CurrentGun"), 0) << "focus never equips";
    EXPECT_EQ(EquipMarks(true), std::vector<int>{0});

    shop->PressTile();
    Frames(1);
    EXPECT_FALSE(shop->isGunScroll);
    EXPECT_TRUE(shop->tileScroll->gameObject().activeSelf());
    EXPECT_FALSE(shop->gunScroll->gameObject().activeSelf());
    // The tab that was left is put back at its hidden position, so its next opening can slide up
    // from there.
    EXPECT_EQ(shop->gunScroll->anchoredPosition.y, ShopControll::kScrollHidden.y);
    shop->Right();
    shop->Right();
    shop->Right();  // 0 -> 1 -> 2 -> 0
    EXPECT_EQ(shop->currentTile, 0);
    shop->Left();
    EXPECT_EQ(shop->currentTile, 2);
    EXPECT_EQ(Highlighted(false), std::vector<int>{2});
    EXPECT_EQ(shop->tileImage->sprite.name, "tiles/2");
    EXPECT_EQ(Equipped("CurrentTile"), 0);
}

TEST_F(ShopTest, TheOpenTabSlidesUpAndOpeningTheTileTabFocusesTheEquippedSkin) {
    // Ownership lives in two places, the preference and the catalog's record, and both are set so
    // that they agree. This happens before the shop opens, because opening is when the cards and
    // the focus pick it up.
    Engine::Prefs::SetInt("Tile2", 1);
    TileData::Instance().tileInfos[2].isBought = true;
    Engine::Prefs::SetInt("CurrentTile", 2);
    OpenShop();
    const float start = shop->gunScroll->anchoredPosition.y;
    // A quarter of a second is partway through the slide, so the position must have left its
    // start. With the further 0.4 seconds the tab has had 0.65 and must rest exactly at its shown
    // position.
    RunFor(0.25);
    const float mid = shop->gunScroll->anchoredPosition.y;
    RunFor(0.4);
    EXPECT_LT(start, mid);
    EXPECT_FLOAT_EQ(shop->gunScroll->anchoredPosition.y, ShopControll::kScrollShown.y);

    shop->PressTile();
    // Read without a frame in between: the press itself places the tab at the hidden position, and
    // the slide begins from there.
    EXPECT_EQ(shop->tileScroll->anchoredPosition.y, ShopControll::kScrollHidden.y);
    RunFor(0.6);
    EXPECT_FLOAT_EQ(shop->tileScroll->anchoredPosition.y, ShopControll::kScrollShown.y);
    EXPECT_EQ(shop->currentTile, 2);
    EXPECT_EQ(shop->tileImage->sprite.name, "tiles/2");
    EXPECT_EQ(Highlighted(false), std::vector<int>{2});
    EXPECT_EQ(EquipMarks(false), std::vector<int>{2});
    // The tab buttons tell which tab is open.
    EXPECT_EQ(shop->tileButton->color, shop->tileSprite[0].color);
    EXPECT_EQ(shop->gunButton->color, shop->gunSprite[1].color);
}

TEST_F(ShopTest, ACardShowsOnlyTheWayItsItemIsObtained) {
    OpenShop();
    // Each row lists which parts of a card must show. The equip controls and the buy container
    // exclude each other, which is why one flag covers both.
    struct Case {
        int gun;
        bool lock, coin, video, equipControls;
    };
    const std::vector<Case> cases = {
        {0, false, false, false, true},  // owned: equip controls only
        {1, true, true, false, false},   // for coins
        {2, true, false, true, false},   // by video
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        GunButton& b = Gun(c.gun);
        EXPECT_EQ(Shown(b.lockImage), c.lock);
        EXPECT_EQ(Shown(b.buyContainer), !c.equipControls);
        EXPECT_EQ(Shown(b.equipContainer), c.equipControls);
        // The two buy buttons sit inside the buy container. An owned gun hides that container, so
        // the state of the buttons is left open for it.
        if (!c.equipControls) {
            EXPECT_EQ(Shown(b.buyByCoinBtn), c.coin);
            EXPECT_EQ(Shown(b.buyByVideoBtn), c.video);
        }
    }
    EXPECT_EQ(Gun(1).price->text, "500");
    EXPECT_EQ(Gun(1).itemName->text, "Gun 1");
    EXPECT_EQ(Gun(1).mainImage->sprite.name, "guns/1");
}

TEST_F(ShopTest, BuyingWithExactlyThePriceEquipsAndPresentsTheItem) {
    // One coin below gun 1's price of 500. Together with the purchase at exactly 500 further down,
    // this pins the comparison: 499 is refused and 500 is enough.
    SetCoins(499);
    OpenShop();
    Press(Gun(1).gameObject(), "BuyContainer/BuyByCoin");
    EXPECT_TRUE(screen->notEnoughtPanel->activeSelf()) << "one coin short";
    EXPECT_EQ(Coins(), 499);
    EXPECT_FALSE(GunData::Instance().gunInfos[1].isBought);
    // A refused purchase must leave no ownership key at all, not even one holding 0.
    EXPECT_FALSE(Engine::Prefs::HasKey("Gun1"));
    screen->notEnoughtPanel->SetActive(false);

    SetCoins(500);
    // SetCoins alone does not move the counter on screen, so the event is posted and the count
    // given a second to finish. The assert on 500 makes the later check for less than 500 mean
    // that the count down has begun.
    Post(EventID::OnCoinChanged);
    RunFor(1.0);
    MenuCoinDisplay& counter = *screen->coinDisplay;
    ASSERT_EQ(counter.Shown(), 500);
    Press(Gun(1).gameObject(), "BuyContainer/BuyByCoin");
    // The coin count starts at once; the item is presented by a job in a later frame.
    EXPECT_EQ(Coins(), 0);
    EXPECT_FALSE(shop->newItemPanel->activeSelf());
    EXPECT_TRUE(GunData::Instance().gunInfos[1].isBought) << "coins and ownership change together";
    // This frame runs the queued job that opens the panel. The counter has started down from 500
    // but need not have reached 0 yet, hence the separate second of running below.
    Frames(1);
    EXPECT_TRUE(shop->newItemPanel->activeSelf());
    EXPECT_LT(counter.Shown(), 500) << "the menu's count runs before the panel shows";
    RunFor(1.0);
    EXPECT_EQ(counter.coinText->text, "0");
    EXPECT_EQ(Equipped("CurrentGun"), 1);
    EXPECT_EQ(Engine::Prefs::GetInt("Gun1"), 1);
    // Buying also equips: the mark and the focus both end on gun 1, and the mark on gun 0 is gone.
    EXPECT_EQ(EquipMarks(true), std::vector<int>{1});
    EXPECT_EQ(Highlighted(true), std::vector<int>{1});
    EXPECT_TRUE(Shown(shop->newGunImage));
    EXPECT_FALSE(shop->newTileImage->gameObject().activeSelf());
    EXPECT_EQ(shop->newGunPicture->sprite.name, "guns/1");
    EXPECT_EQ(shop->newItemName->text, "Gun 1");
    EXPECT_FALSE(Shown(Gun(1).lockImage));

    // Equipping another owned gun moves the mark; the panel closes with its button.
    Press(*shop->newItemPanel, "Card/Close");
    EXPECT_FALSE(shop->newItemPanel->activeSelf());
    Press(Gun(0).gameObject(), "EquipContainer/Equip");
    EXPECT_EQ(Equipped("CurrentGun"), 0);
    EXPECT_EQ(EquipMarks(true), std::vector<int>{0});
}

TEST_F(ShopTest, AVideoRewardReportedTwiceGrantsOnceAndShowsWhatWasBoughtAfterATabSwitch) {
    OpenShop();
    CorvoAdvertisement::SetVideoStandIn(true, ShowResult::Finished, 2);
    // Capturing starts before the press, so that the log lines of the whole grant are counted.
    Engine::LogCapture log;
    Press(Gun(2).gameObject(), "BuyContainer/BuyByVideo");
    // No frame has run since the press, so this counts what the two reports queued: one job, not
    // two.
    EXPECT_EQ(CorvoMainThread::PendingJobs(), 1u) << "the second report finds the completion spent";
    // The player switches to the tiles before the reward lands.
    shop->PressTile();
    Frames(1);
    EXPECT_TRUE(GunData::Instance().gunInfos[2].isBought);
    EXPECT_EQ(Equipped("CurrentGun"), 2);
    ASSERT_TRUE(shop->newItemPanel->activeSelf());
    // The panel has to follow the kind of item that was bought. Deciding by the open tab would
    // show a tile here, because the player has switched since the press.
    EXPECT_TRUE(Shown(shop->newGunImage)) << "the panel shows the gun, though the tile tab is open";
    EXPECT_FALSE(shop->newTileImage->gameObject().activeSelf());
    EXPECT_EQ(shop->newGunPicture->sprite.name, "guns/2");
    EXPECT_EQ(shop->newItemTitle->text, "NEW GUN!");
    EXPECT_EQ(log.Count("new gun 2"), 1) << "presented once";
    EXPECT_EQ(log.Count("was already granted"), 0) << "the repeated report never reaches the wallet";
    const auto& sent = GameCommon::PyraTracking::TrackingEvent::SentEvents();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "ADS_VideoReward_position_TakeGun"), sent.end());

    // A tile skin by coins from the tile tab shows the skin.
    shop->newItemPanel->SetActive(false);
    // Skin 2 costs 300·2 = 600, so this is again exactly the price.
    SetCoins(600);
    Press(Tile(2).gameObject(), "BuyContainer/BuyByCoin");
    Frames(1);
    EXPECT_EQ(Equipped("CurrentTile"), 2);
    EXPECT_EQ(shop->newItemTitle->text, "NEW TILE SKIN!");
    EXPECT_EQ(shop->newTileImage->sprite.name, "tiles/2");
    EXPECT_FALSE(Shown(shop->newGunImage));
}

TEST_F(ShopTest, ListenersDoNotPileUpOverVisits) {
    // Both tabs are opened before the first count, so listeners added on a first visit belong to
    // the baseline and are not mistaken for a leak.
    OpenShop();
    shop->PressTile();
    Frames(1);
    shop->PressGun();
    shop->PressTile();
    Frames(1);
    auto& bus = Observer::EventDispatcher::Instance();
    // The counts are taken with the tile tab open, the same state in which the loop ends. Counting
    // with another tab open would change the numbers without any listener being left over.
    const size_t guns = bus.ListenerCount(EventID::OnChooseGun);
    const size_t tiles = bus.ListenerCount(EventID::OnChooseTile);
    const size_t coins = bus.ListenerCount(EventID::OnCoinChanged);
    // Three rounds of closing, opening and switching: a listener that was not removed on hiding
    // would raise its count with each round.
    for (int i = 0; i < 3; ++i) {
        CloseShop();
        OpenShop();
        shop->PressGun();
        shop->PressTile();
        Frames(1);
    }
    EXPECT_EQ(bus.ListenerCount(EventID::OnChooseGun), guns);
    EXPECT_EQ(bus.ListenerCount(EventID::OnChooseTile), tiles);
    EXPECT_EQ(bus.ListenerCount(EventID::OnCoinChanged), coins);
    // The shop listens once, and so does every card of the open tab; the hidden tab's cards not.
    // The menu's gun showcase follows the focused gun too.
    EXPECT_EQ(guns, 1u + 1u);
    EXPECT_EQ(tiles, 1u + 3u);
}

// Compares addresses, so the controller must hold the very objects that the menu screen and the
// shop use. Actions that go through the controller would otherwise change a panel or list that the
// player does not see.
TEST_F(ShopTest, TheControllerHoldsTheMenusRealListsAndPanels) {
    UIController& ui = Ui();
    EXPECT_EQ(ui.allSongController.Get(), screen->allSongController.Get());
    ASSERT_TRUE(ui.allSongController);
    EXPECT_EQ(ui.allSong.Get(), &ui.allSongController->gameObject());
    EXPECT_EQ(ui.hotSong.Get(), &screen->hotSongController->gameObject());
    EXPECT_EQ(ui.favouritesSong.Get(), &screen->favouritesSongController->gameObject());
    EXPECT_EQ(ui.shopPanel.Get(), screen->shopPanel.Get());
    EXPECT_EQ(ui.settingPanel.Get(), screen->settingPanel.Get());
    EXPECT_EQ(ui.shopControll.Get(), shop);
    EXPECT_EQ(ui.notEnoughtPanel.Get(), screen->notEnoughtPanel.Get());
    ASSERT_TRUE(ui.newItemPanel);
    EXPECT_EQ(ui.newItemPanel.Get(), shop->newItemPanel.Get());
    // The list knows the whole catalog, even though far fewer entries are built to show it.
    EXPECT_EQ(ui.allSongController->songInfos.size(), static_cast<size_t>(SongCount()));
}

}  // namespace

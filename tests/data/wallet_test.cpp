/*
 * Drives the coin balance, shop purchases and reward grants against the preference store they
 * share. Most tests plant a raw balance with Store, act through Wallet or Purchases, and then
 * compare the stored value with the number of OnCoinChanged posts counted by the fixture. Refusals
 * are checked as closely as successes: they must leave balance, ownership and equipped item as
 * they were. Two tests plant bad values, relaunch and add a SaveData component by hand, since that
 * is the step that repairs them.
 */
#include "data/wallet.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/launch_fixture.h"
#include "data/purchases.h"
#include "data/save_keys.h"
#include "foundation/event_dispatcher.h"
#include "platform/core/log.h"

namespace {

using Engine::Prefs;
using Observer::EventID;

class WalletTest : public LaunchTest {
protected:
    // Registering after Launch keeps posts made during the launch itself out of the count.
    void SetUp() override {
        LaunchTest::SetUp();
        Launch();
        ListenForCoins();
    }
    // The callback captures the fixture, and a second call on the same dispatcher would add a
    // second callback, so each change would count twice.
    void ListenForCoins() {
        posts = 0;
        Observer::EventDispatcher::Instance().RegisterListener(EventID::OnCoinChanged,
                                                               [this](Observer::EventParam) { ++posts; });
    }
    // Writes the key directly instead of going through Wallet, so values such as INT_MAX or -25
    // arrive unclamped and no coin event is posted.
    static void Store(int coins) { Prefs::SetInt(Wallet::kKey, coins); }
    static int Stored() { return Prefs::GetInt(Wallet::kKey); }

    int posts = 0;
};

TEST_F(WalletTest, SpendingExactlyThePriceSucceedsAndOneCoinShortWritesNothing) {
    Store(250);
    // Flushes the write Store just made; otherwise HasPendingWrites below would be true whatever
    // Spend did.
    Prefs::CommitFrame();
    EXPECT_FALSE(Wallet::Spend(251, "test"));
    EXPECT_EQ(Stored(), 250);
    EXPECT_FALSE(Prefs::HasPendingWrites()) << "a refused spend wrote to the store";
    EXPECT_EQ(posts, 0);

    EXPECT_TRUE(Wallet::Spend(250, "test"));
    EXPECT_EQ(Stored(), 0);
    EXPECT_EQ(posts, 1);

    // Free is free; a negative price never adds coins.
    EXPECT_TRUE(Wallet::Spend(0, "test"));
    EXPECT_FALSE(Wallet::Spend(-40, "test"));
    EXPECT_EQ(Stored(), 0);
    // Still the single post from spending 250: neither the free spend nor the refused one
    // announces a change.
    EXPECT_EQ(posts, 1);
}

TEST_F(WalletTest, CoinsNeverWrap) {
    struct Case {
        int stored;
        int credit;
        int balance;  // after the credit
        // What Credit returns, the coins that really went in: max - 10 with a credit of 50 reports
        // 10, not 50.
        int added;
    };
    const int max = Wallet::kMaxCoins;
    const std::vector<Case> cases = {
        {INT_MAX, 50, max, 0},    // the payout that used to overflow
        {max - 10, 50, max, 10},  // saturates at the maximum
        {max, INT_MAX, max, 0},   //
        {-25, 40, 40, 40},        // a stored negative balance counts as 0
        {INT_MIN, 1, 1, 1},       //
        {100, -30, 100, 0},       // a negative credit is refused
        {0, INT_MAX, max, max},   //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + " credit " + std::to_string(c.credit));
        Store(c.stored);
        EXPECT_EQ(Wallet::Credit(c.credit, "test"), c.added);
        EXPECT_EQ(Wallet::Balance(), c.balance);
        // The store is mended along with the returned balance: INT_MAX with a credit of 50 adds 0
        // coins, yet kMaxCoins is what ends up stored.
        EXPECT_EQ(Stored(), c.balance);
        EXPECT_GE(Wallet::Balance(), 0);
    }
}

TEST_F(WalletTest, AStoredBalanceOutsideTheRangeIsClampedAndLoggedAtLaunch) {
    for (const int stored : {INT_MAX, -7}) {
        SCOPED_TRACE(stored);
        Store(stored);
        Relaunch();
        // Opened after Relaunch and before SaveData is added, so the count of one covers just the
        // repair.
        Engine::LogCapture log;
        Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
        const int clamped = stored < 0 ? 0 : Wallet::kMaxCoins;
        EXPECT_EQ(Stored(), clamped);
        EXPECT_EQ(log.Count("stored Coins " + std::to_string(stored) + " lies outside 0.." +
                            std::to_string(Wallet::kMaxCoins)),
                  1);
        // Once mended it reads quietly.
        log.Clear();
        EXPECT_EQ(Wallet::Balance(), clamped);
        EXPECT_EQ(log.Lines().size(), 0u);
    }
}

TEST_F(WalletTest, ARewardReportedTwiceCreditsOnce) {
    Store(10);
    const std::string id = Wallet::NewRewardId("coin video");
    // The id decides whether a reward was already paid, not the label or the amount, so two
    // viewings under one label need different ids.
    EXPECT_NE(id, Wallet::NewRewardId("coin video"));
    EXPECT_TRUE(Wallet::CreditReward(id, 60, "coin video"));
    EXPECT_FALSE(Wallet::CreditReward(id, 60, "coin video"));
    // 10 + 60 once; the repeated report changes nothing and posts nothing.
    EXPECT_EQ(Stored(), 70);
    EXPECT_EQ(posts, 1);
    // A one-off grant names itself.
    EXPECT_TRUE(Wallet::CreditReward("daily:2026-12-24", 100, "daily reward"));
    EXPECT_FALSE(Wallet::CreditReward("daily:2026-12-24", 100, "daily reward"));
    EXPECT_EQ(Stored(), 170);
}

// The fixture's catalogs: song k costs 100·k, gun 1 costs 500 coins, gun 2 is video only, tile
// skin k costs 300·k.
TEST_F(WalletTest, EveryItemKindIsBoughtThroughOnePath) {
    struct Case {
        ShopItem kind;
        int id;
        int price;
        const char* ownershipKey;
        const char* equippedKey;  // null for songs
    };
    const std::vector<Case> cases = {
        {ShopItem::Song, 4, 400, "Song4", nullptr},
        {ShopItem::Gun, 1, 500, "Gun1", "CurrentGun"},
        {ShopItem::Tile, 2, 600, "Tile2", "CurrentTile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownershipKey);
        ASSERT_EQ(Purchases::Price(c.kind, c.id), c.price);
        // One coin short first, for example 399 against song 4 at 400. The refusal must leave no
        // ownership key, no equipped item and no post.
        Store(c.price - 1);
        // The purchase in the previous row left this at 1.
        posts = 0;
        EXPECT_EQ(Purchases::BuyWithCoins(c.kind, c.id), Purchases::Result::NotEnoughCoins);
        EXPECT_FALSE(Purchases::IsOwned(c.kind, c.id));
        EXPECT_FALSE(Prefs::HasKey(c.ownershipKey));
        if (c.equippedKey) {
            EXPECT_EQ(Prefs::GetInt(c.equippedKey), 0);
        }
        EXPECT_EQ(posts, 0);

        Store(c.price);
        EXPECT_EQ(Purchases::BuyWithCoins(c.kind, c.id), Purchases::Result::Obtained);
        EXPECT_EQ(Stored(), 0);
        EXPECT_EQ(posts, 1);
        EXPECT_TRUE(Purchases::IsOwned(c.kind, c.id));
        EXPECT_EQ(Prefs::GetInt(c.ownershipKey), 1);
        if (c.equippedKey) {
            EXPECT_EQ(Prefs::GetInt(c.equippedKey), c.id) << "obtaining equips";
        }

        Store(5000);
        // Ownership is decided before payment: 5000 would cover any price in the table, yet
        // nothing is taken.
        EXPECT_EQ(Purchases::BuyWithCoins(c.kind, c.id), Purchases::Result::AlreadyOwned);
        EXPECT_EQ(Stored(), 5000);
    }
    Store(5000);
    // A video-only gun and an id outside the catalog give different results, and neither touches
    // the balance.
    EXPECT_EQ(Purchases::BuyWithCoins(ShopItem::Gun, 2), Purchases::Result::NotForCoins);
    EXPECT_EQ(Purchases::BuyWithCoins(ShopItem::Gun, 9), Purchases::Result::NoSuchItem);
    EXPECT_EQ(Stored(), 5000);
    EXPECT_FALSE(Purchases::Equip(ShopItem::Gun, 2)) << "a gun not owned is not equipped";
    // Still the gun equipped by its purchase in the loop; the refused Equip did not replace it.
    EXPECT_EQ(Prefs::GetInt("CurrentGun"), 1);
}

TEST_F(WalletTest, AnItemRewardReportedTwiceGrantsOnce) {
    for (const ShopItem kind : {ShopItem::Song, ShopItem::Gun, ShopItem::Tile}) {
        SCOPED_TRACE(std::string(Purchases::Name(kind)));
        const int id = kind == ShopItem::Song ? 3 : 2;  // songs 0 to 2 come with the install
        const std::string reward = Wallet::NewRewardId("video");
        EXPECT_EQ(Purchases::GrantReward(kind, id, reward), Purchases::Result::Obtained);
        EXPECT_TRUE(Purchases::IsOwned(kind, id));
        // AlreadyGranted and not AlreadyOwned, although the item is owned by now: the reward id
        // takes precedence over ownership.
        EXPECT_EQ(Purchases::GrantReward(kind, id, reward), Purchases::Result::AlreadyGranted);
    }
    EXPECT_EQ(Prefs::GetInt("CurrentGun"), 2);
    EXPECT_EQ(Prefs::GetInt("CurrentTile"), 2);
    // Granting an item by reward pays out no coins.
    EXPECT_EQ(Stored(), 0);
}

TEST_F(WalletTest, AStoredEquippedGunThatIsNotOwnedEquipsGunZero) {
    Prefs::SetInt("CurrentGun", 1);   // in the catalog, never bought
    Prefs::SetInt("CurrentTile", 2);  // owned: kept
    // Ownership is a 1 under the item's own key, the same form a purchase leaves behind.
    Prefs::SetInt("Tile2", 1);
    Relaunch();
    Engine::LogCapture log;
    Engine::SceneObject::Create("SaveData").AddComponent<SaveData>();
    EXPECT_EQ(Prefs::GetInt("CurrentGun"), 0);
    EXPECT_EQ(Prefs::GetInt("CurrentTile"), 2);
    EXPECT_EQ(log.Count("stored CurrentGun 1 is a gun the player does not own; equipping item 0"), 1);
    // An owned item passes the check without a log line.
    EXPECT_EQ(log.Count("CurrentTile"), 0);
}

}  // namespace

/*
 * Checks the daily reward from the menu's side: its button and badge, the claim that pays coins,
 * the calendar opening by itself, and the feature turning off when its data is broken. The fixture
 * supplies a calendar file, a clock and a reminder, and the tests press the menu's own buttons.
 * The calendar has to be written before OpenMenu, because its data is judged while the menu opens.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "data/wallet.h"
#include "menus/menu.h"
#include "menus/menu_coin_display.h"
#include "menus/menu_fixture.h"
#include "menus/menu_screen.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/sdk/daily_rewards/daily_rewards_panel.h"
#include "scenes/menu_scene.h"
#include "services/reward_reminder.h"

namespace {

using DailyRewardsKit::DailyRewards;
using DailyRewardsKit::LocalTime;

class CountingReminder : public RewardReminder {
public:
    void SendNotiRewardAndroid() override { ++scheduled; }
    int scheduled = 0;
};

// The menu with the calendar over the fixture catalogs; the calendar's week from the shipped
// asset shape, written into the fixture folder.
class DailyRewardMenuTest : public MenuTest {
protected:
    // The file is written after the base SetUp, which puts the fixture folder into use. The clock
    // reads the now member at each call, so a test moves to another day by assigning to it.
    void SetUp() override {
        MenuTest::SetUp();
        WriteCalendar(R"({"days": [{"coins": 20}, {"coins": 30}, {"coins": 40}, {"coins": 60},
                                   {"coins": 80}, {"coins": 100}, {"coins": 200}]})");
        DailyRewards::Instance().SetClock([this] { return now; });
        RewardReminder::SetCurrent(&reminder);
    }
    // The reminder is a member of the fixture, so the global pointer to it is cleared before it
    // dies. autoShowDailyReward is static and would carry over into the next test.
    void TearDown() override {
        RewardReminder::SetCurrent(nullptr);
        MenuScreen::autoShowDailyReward = false;
        MenuTest::TearDown();
    }
    void WriteCalendar(const std::string& text) {
        std::ofstream(folder / "DailyRewardsData.json") << text;
    }
    MenuScreen& OpenMenu() {
        BuildMenuScene();
        Frames(2);
        return *MenuScreen::Instance();
    }
    static DailyRewardsKit::DailyRewardsPanel& Panel() { return *MenuScreen::Instance()->dailyRewardsPanel; }

    LocalTime now{2026, 12, 24, 9, 0, 0};
    CountingReminder reminder;
};

TEST_F(DailyRewardMenuTest, AClaimCreditsAtOnceFlushesTheStoreAndSchedulesTheReminder) {
    SetCoins(100);
    MenuScreen& screen = OpenMenu();
    EXPECT_TRUE(screen.dailyRewardButton->activeSelf());
    EXPECT_TRUE(screen.dailyRewardBadge->activeSelf());
    EXPECT_FALSE(Panel().IsShown()) << "tests open the menu unobstructed";
    int changes = 0;
    Observer::EventDispatcher::Instance().RegisterListener(
        Observer::EventID::OnCoinChanged, Observer::Callback([&changes](Observer::EventParam) { ++changes; }));

    Press(screen.gameObject(), "MenuPanel/Header/DailyReward");
    ASSERT_TRUE(Panel().IsShown());
    Press(screen.gameObject(), "DailyRewardsPanel/Card/Claim");
    // Day 1 pays 20, so 100 becomes 120, and the balance is right before another frame has run.
    EXPECT_EQ(Coins(), 120);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Engine::Prefs::HasPendingWrites()) << "the claim is written out at once";
    EXPECT_EQ(reminder.scheduled, 1);
    EXPECT_FALSE(screen.dailyRewardBadge->activeSelf());
    EXPECT_EQ(Panel().StateOf(1), DailyRewardsKit::DailyRewardsPanel::CellState::Claimed);
    // The menu's count reaches the new balance while the panel is up.
    RunFor(MenuCoinDisplay::kCountSeconds + 0.1);
    EXPECT_EQ(screen.coinDisplay->Shown(), 120);
    // A second press the same day pays nothing.
    Press(screen.gameObject(), "DailyRewardsPanel/Card/Claim");
    EXPECT_EQ(Coins(), 120);
    EXPECT_EQ(reminder.scheduled, 1);

    // The next day, day 2's amount.
    now = {2026, 12, 25, 20, 0, 0};
    // The panel is still up from the day before; Show runs again once the clock has moved, and day
    // 2 pays 30: 120 + 30 = 150.
    Panel().Show();
    Press(screen.gameObject(), "DailyRewardsPanel/Card/Claim");
    EXPECT_EQ(Coins(), 150);
    EXPECT_EQ(reminder.scheduled, 2);
}

TEST_F(DailyRewardMenuTest, TheGameOpensTheCalendarWhenARewardWaits) {
    MenuScreen::autoShowDailyReward = true;
    OpenMenu();
    EXPECT_TRUE(Panel().IsShown());
    Press(MenuScreen::Instance()->gameObject(), "DailyRewardsPanel/Card/Close");
    EXPECT_FALSE(Panel().IsShown());
}

TEST_F(DailyRewardMenuTest, BrokenCalendarDataTurnsTheDailyRewardOffWithOneLine) {
    for (const char* text : {"{ not json", R"({"days": []})"}) {
        SCOPED_TRACE(text);
        // Each pass starts from a fresh world. The base SetUp is called rather than this class's
        // own, so the good calendar is not written back.
        Engine::World::Shutdown();
        MenuTest::SetUp();
        WriteCalendar(text);
        MenuScreen::autoShowDailyReward = true;
        // The capture must exist before the menu opens, since the line is logged during opening.
        Engine::LogCapture log;
        MenuScreen& screen = OpenMenu();
        EXPECT_EQ(log.Count("the daily reward is off"), 1);
        EXPECT_FALSE(screen.dailyRewardButton->activeSelf());
        EXPECT_FALSE(Panel().IsShown());
        // A claim made without the hidden button is refused as well.
        EXPECT_FALSE(DailyRewards::Instance().ClaimPrize());
    }
}

}  // namespace

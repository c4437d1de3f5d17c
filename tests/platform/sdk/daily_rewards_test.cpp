/*
 * Drives the daily reward calendar through chosen local times and checks which day it offers, pays
 * and stores. The calendar is one shared instance, so the fixture gives it a clock that reads the
 * test's own time and loads a known week before each test. Changing that time has no effect until
 * CheckRewards runs, which At does and ClaimAt follows with a claim. The last claim lives in the
 * preferences, and the offered day is worked out from it and the current date.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace {

using namespace DailyRewardsKit;

constexpr const char* kWeek =
    R"({"days": [{"day":1,"coins":20},{"day":2,"coins":30},{"day":3,"coins":40},{"day":4,"coins":60},
                 {"day":5,"coins":80},{"day":6,"coins":100},{"day":7,"coins":200}]})";

class DailyRewardsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The clock reads the fixture's field on every call, so a test moves time just by
        // assigning to now.
        calendar().SetClock([this] { return now; });
        ASSERT_TRUE(calendar().LoadFromText(kWeek, "test week"));
    }
    static DailyRewards& calendar() { return DailyRewards::Instance(); }
    void At(int y, int m, int d, int h = 12, int min = 0) {
        now = {y, m, d, h, min, 0};
        calendar().CheckRewards();
    }
    // Claims at the given time and returns the day paid, 0 when nothing was claimable.
    int ClaimAt(int y, int m, int d, int h = 12) {
        At(y, m, d, h);
        int paid = 0;
        const int id = calendar().Subscribe([&paid](int day) { paid = day; });
        calendar().ClaimPrize();
        calendar().Unsubscribe(id);
        return paid;
    }

    LocalTime now{2026, 12, 1, 9, 0, 0};
};

TEST(DailyRewardsDates, CivilDatesRoundTripAcrossMonthsYearsAndLeapDays) {
    EXPECT_EQ(DayNumber(1970, 1, 1), 0);
    // From 28 February over the 29th to 1 March makes two steps.
    EXPECT_EQ(DayNumber(2000, 3, 1) - DayNumber(2000, 2, 28), 2);  // 2000 is a leap year
    EXPECT_EQ(DayNumber(2100, 3, 1) - DayNumber(2100, 2, 28), 1);  // 2100 is not
    EXPECT_EQ(DayNumber(2027, 1, 1) - DayNumber(2026, 12, 31), 1);
    // The range holds two turns of the year and 29 February 2000, and every date in it must map
    // back to its own number.
    for (int64_t d = DayNumber(1999, 12, 25); d < DayNumber(2001, 3, 5); ++d) {
        const LocalTime t = FromDayNumber(d);
        ASSERT_EQ(DayNumber(t.year, t.month, t.day), d);
    }
    const LocalTime t{2026, 12, 24, 23, 59, 58};
    EXPECT_EQ(FromSeconds(ToSeconds(t)), t);
    // Two seconds after 23:59:58 on the 24th is midnight, so the carry must run through to the
    // date.
    EXPECT_EQ(FromSeconds(ToSeconds(t) + 2), (LocalTime{2026, 12, 25, 0, 0, 0}));
    LocalTime parsed;
    ASSERT_TRUE(Parse(Format(t), parsed));
    EXPECT_EQ(parsed, t);
    // Dates that do not exist and text left over after a full time are refused, as well as plain
    // nonsense.
    for (const char* bad : {"", "yesterday", "2026-02-30 10:00:00", "2026-13-01 00:00:00", "2026-12-24 09:00:00x"})
        EXPECT_FALSE(Parse(bad, parsed)) << bad;
}

TEST_F(DailyRewardsTest, OneClaimPerLocalCalendarDayAndTheWeekGoesOn) {
    // With nothing claimed yet, day 1 is open as soon as the week is loaded.
    EXPECT_TRUE(calendar().IsClaimable());
    EXPECT_EQ(ClaimAt(2026, 12, 1, 9), 1);
    EXPECT_EQ(Engine::Prefs::GetInt(DailyRewards::kLastReward), 1);
    EXPECT_EQ(Engine::Prefs::GetString(DailyRewards::kLastRewardTime), "2026-12-01 09:00:00");
    // The same calendar day, even a minute before midnight, pays nothing more.
    EXPECT_EQ(ClaimAt(2026, 12, 1, 23), 0);
    At(2026, 12, 1, 23, 59);
    EXPECT_FALSE(calendar().IsClaimable());
    EXPECT_EQ(calendar().SecondsToNextDay(), 60);
    // Midnight opens the next day: fewer than 24 hours after the claim is enough.
    At(2026, 12, 2, 0, 0);
    EXPECT_EQ(calendar().availableReward, 2);
    for (int d = 2; d <= 7; ++d) EXPECT_EQ(ClaimAt(2026, 12, d, 8), d);
    // After the last day the week starts again.
    EXPECT_EQ(ClaimAt(2026, 12, 8), 1);
    EXPECT_EQ(calendar().GetReward(7).coins, 200);
}

TEST_F(DailyRewardsTest, MonthAndYearEndsAreOneDayApart) {
    struct Case {
        LocalTime claim, next;
    };
    const std::vector<Case> cases{
        {{2026, 1, 31, 22, 0, 0}, {2026, 2, 1, 0, 5, 0}},
        {{2026, 12, 31, 23, 30, 0}, {2027, 1, 1, 0, 1, 0}},
        {{2028, 2, 28, 10, 0, 0}, {2028, 2, 29, 10, 0, 0}},
        {{2027, 2, 28, 10, 0, 0}, {2027, 3, 1, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        // Wiping the stored claim makes every case start at day 1. It also lets the 2027 case
        // follow the 2028 one without looking like a clock set back.
        Engine::Prefs::DeleteAll();
        EXPECT_EQ(ClaimAt(c.claim.year, c.claim.month, c.claim.day, c.claim.hour), 1);
        // ClaimAt works in whole hours, so the time is set directly to keep the minutes.
        now = c.next;
        calendar().CheckRewards();
        EXPECT_EQ(calendar().availableReward, 2) << Format(c.claim) << " -> " << Format(c.next);
    }
}

// The day offered is the last paid day plus one, less one for each day missed. After day 4 on the
// 4th, the 6th has one miss and gives 4 + 1 - 1 = 4, and the 7th gives 3.
TEST_F(DailyRewardsTest, EachMissedDayStepsTheStreakBackOneDay) {
    for (int d = 1; d <= 4; ++d) ASSERT_EQ(ClaimAt(2026, 12, d), d);
    // Missed 12-05: day 4 again instead of day 5.
    At(2026, 12, 6);
    EXPECT_EQ(calendar().availableReward, 4);
    // Missed two days: day 3; a long absence: back to day 1, never below.
    At(2026, 12, 7);
    EXPECT_EQ(calendar().availableReward, 3);
    At(2027, 1, 30);
    EXPECT_EQ(calendar().availableReward, 1);
    // Checking alone stores nothing, so after the looks into the future the 6th still offers day
    // 4. Once it is claimed, the streak climbs again.
    EXPECT_EQ(ClaimAt(2026, 12, 6), 4);
    EXPECT_EQ(ClaimAt(2026, 12, 7), 5);
}

TEST_F(DailyRewardsTest, AClockSetBackwardsPaysNothingUntilTheDayAfterTheClaim) {
    ASSERT_EQ(ClaimAt(2026, 12, 24), 1);
    Engine::LogCapture log;
    EXPECT_EQ(ClaimAt(2026, 12, 20), 0);
    EXPECT_EQ(ClaimAt(2026, 11, 30), 0);
    // Two attempts before the stored date produce a single warning.
    EXPECT_EQ(log.Count("before the last claim"), 1);
    // The claim is kept as it was: the way back is not a way round the calendar.
    EXPECT_EQ(Engine::Prefs::GetString(DailyRewards::kLastRewardTime), "2026-12-24 12:00:00");
    EXPECT_EQ(ClaimAt(2026, 12, 24, 23), 0);
    // The hour is 0, so the first moment of the following date is already enough.
    EXPECT_EQ(ClaimAt(2026, 12, 25, 0), 2);
}

TEST_F(DailyRewardsTest, DebugTimeMovesTheCalendarsClockAndIsStored) {
    ASSERT_EQ(ClaimAt(2026, 12, 24, 9), 1);
    // 86400 seconds is one day. The offer is renewed by this call itself, as the test runs no
    // check before reading it.
    calendar().AddDebugTime(86400);
    EXPECT_EQ(Engine::Prefs::GetInt(DailyRewards::kDebugTime), 86400);
    EXPECT_EQ(calendar().Now(), (LocalTime{2026, 12, 25, 9, 0, 0}));
    EXPECT_EQ(calendar().availableReward, 2);
}

TEST_F(DailyRewardsTest, AClaimTellsEverySubscriberOnceAndAnUnreadableClaimRestartsTheWeek) {
    std::vector<int> heard;
    const int a = calendar().Subscribe([&heard](int day) { heard.push_back(day); });
    // Adding 100 marks the second listener's entries, so the list shows who heard what and in
    // which order.
    calendar().Subscribe([&heard](int day) { heard.push_back(100 + day); });
    At(2026, 12, 1);
    EXPECT_TRUE(calendar().ClaimPrize());
    // A second claim on the same day is refused and must not notify anyone, so the list stays at
    // two entries.
    EXPECT_FALSE(calendar().ClaimPrize());
    EXPECT_EQ(heard, (std::vector<int>{1, 101}));
    calendar().Unsubscribe(a);
    At(2026, 12, 2);
    calendar().ClaimPrize();
    EXPECT_EQ(heard, (std::vector<int>{1, 101, 102}));

    // Only the time is spoiled and the stored day number stays, yet the week must restart at day
    // 1.
    Engine::Prefs::SetString(DailyRewards::kLastRewardTime, "garbage");
    Engine::LogCapture log;
    At(2026, 12, 2);
    EXPECT_EQ(calendar().availableReward, 1);
    EXPECT_EQ(log.Count("is not a time"), 1);
}

TEST_F(DailyRewardsTest, BadCalendarDataTurnsTheRewardOffWithOneLogLine) {
    struct Case {
        const char* json;
        const char* says;
    };
    // The entries carry no day field, so the number in a message is the position counted from 1:
    // the second entry is reported as day 2.
    const std::vector<Case> cases{{"{not json", "is not JSON"},
                                  {R"({"days": []})", "has no days"},
                                  {R"({"weeks": 1})", "has no days"},
                                  {"[1, 2]", "has no days"},
                                  {R"({"days": [{"coins": 10}, {"coins": -5}]})", "day 2 has no coin amount"},
                                  {R"({"days": [{"coins": "ten"}]})", "day 1 has no coin amount"}};
    for (const Case& c : cases) {
        Engine::LogCapture log;
        EXPECT_FALSE(calendar().LoadFromText(c.json, "bad.json")) << c.json;
        EXPECT_FALSE(calendar().IsEnabled());
        EXPECT_FALSE(calendar().IsClaimable());
        EXPECT_FALSE(calendar().ClaimPrize());
        // Asking and claiming after the failed load add nothing to its one line.
        ASSERT_EQ(log.Lines().size(), 1u) << c.json;
        EXPECT_TRUE(log.Contains(c.says)) << log.Lines()[0].text;
        EXPECT_TRUE(log.Contains("the daily reward is off"));
    }
    // A missing asset too.
    Engine::Testing::TempDir dir{"calendar"};
    Engine::Resources::SetRoots({dir.Path()});
    Engine::LogCapture log;
    EXPECT_FALSE(calendar().Load("DailyRewardsData"));
    EXPECT_EQ(log.Lines().size(), 1u);
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // Load reads it. The earlier failure must not keep the calendar off.
    std::ofstream(dir.Path() / "DailyRewardsData.json") << kWeek;
    EXPECT_TRUE(calendar().Load("DailyRewardsData"));
    EXPECT_EQ(calendar().DayCount(), 7);
    // The roots are shared by the whole process and must not keep pointing at a folder about to be
    // removed.
    Engine::Resources::UseDefaultRoots();
}

TEST(DailyRewardsAsset, TheShippedWeekHasSevenPayingDays) {
    Engine::Resources::UseDefaultRoots();
    DailyRewards& calendar = DailyRewards::Instance();
    ASSERT_TRUE(calendar.Load());
    ASSERT_EQ(calendar.DayCount(), 7);
    for (int d = 1; d <= 7; ++d) EXPECT_GT(calendar.GetReward(d).coins, 0);
    EXPECT_GT(calendar.GetReward(7).coins, calendar.GetReward(1).coins);
    // The shared instance is reset so that this week does not carry over into other tests.
    calendar.Reset();
}

}  // namespace

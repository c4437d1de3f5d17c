/*
 * Checks how a per-day counter is kept across runs of the app. The tests replace the clock with a
 * fixed local time and restart the world over one store file, so a later run sees what an earlier
 * one saved. LoadData decides between keeping the stored count and starting again at zero, while
 * SaveData carries the count in memory over to the store. The counter is static and the store is
 * global, so a restart has to go through Start before LoadData is called again.
 */
#include "data/check_day.h"

#include <ctime>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/storage/prefs.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace {

using Engine::Prefs;
using Clock = std::chrono::system_clock;

// A local wall-clock time.
Clock::time_point LocalTime(int year, int month, int day, int hour, int minute) {
    // std::tm counts years from 1900 and months from 0, so March 2024 goes in as 124 and 2. A
    // tm_isdst of -1 makes mktime work out daylight saving for that date itself.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&t));
}

class CheckDayTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Start(LocalTime(2024, 3, 9, 10, 0));
    }
    // One run of the app on the given day, over the same store file.
    void Start(Clock::time_point now) {
        // Shutdown comes first so that the old run's store is closed before the same file is
        // opened again. The clock lambda copies now, because it is called after Start has
        // returned.
        Engine::World::Shutdown();
        Engine::World::Boot();
        Prefs::Open(dir / "prefs.db");
        CheckDay::SetClock([now] { return now; });
    }
    Engine::Testing::TempDir dir{"checkday"};
};

TEST_F(CheckDayTest, DayTextIsTheCalendarDay) {
    const auto morning = CheckDay::DayText(LocalTime(2024, 3, 9, 0, 1));
    EXPECT_EQ(morning, CheckDay::DayText(LocalTime(2024, 3, 9, 23, 59)));
    EXPECT_NE(morning, CheckDay::DayText(LocalTime(2024, 3, 10, 0, 1)));
    EXPECT_NE(morning, CheckDay::DayText(LocalTime(2025, 3, 9, 10, 0)));
    EXPECT_EQ(morning, "2024-03-09");
}

// GetInt alone would not show which path ran, so the log line is counted too: an empty store must
// end up on the same-day path with today already recorded.
TEST_F(CheckDayTest, FirstLaunchEverStartsTheDayAtZero) {
    Engine::LogCapture log;
    CheckDay::LoadData();
    EXPECT_EQ(Prefs::GetString("LastDayPlay"), "2024-03-09");
    EXPECT_EQ(Prefs::GetInt("firstCheckDay"), 1);
    EXPECT_EQ(CheckDay::NumInDay.load(), 0);
    EXPECT_EQ(log.Count("====> to day == last day"), 1);
}

TEST_F(CheckDayTest, SameDayKeepsTheSavedCount) {
    CheckDay::LoadData();
    CheckDay::NumInDay += 1;
    CheckDay::NumInDay += 1;
    CheckDay::SaveData();  // a proper quit

    Start(LocalTime(2024, 3, 9, 22, 30));
    EXPECT_EQ(CheckDay::NumInDay.load(), 0);  // nothing until LoadData
    CheckDay::LoadData();
    EXPECT_EQ(CheckDay::NumInDay.load(), 2);
}

// The store holds 1 from SaveData while memory holds 2, and the restart brings back 1. Raising the
// counter does not write it.
TEST_F(CheckDayTest, CountRaisedWithoutAProperQuitIsLost) {
    CheckDay::LoadData();
    CheckDay::NumInDay += 1;
    CheckDay::SaveData();
    CheckDay::NumInDay += 1;  // the system stops the app in the background
    Start(LocalTime(2024, 3, 9, 12, 0));
    CheckDay::LoadData();
    EXPECT_EQ(CheckDay::NumInDay.load(), 1);
}

TEST_F(CheckDayTest, LaterDayStartsAgainFromZeroAndSavesIt) {
    CheckDay::LoadData();
    CheckDay::NumInDay = 3;
    CheckDay::SaveData();

    Start(LocalTime(2024, 3, 10, 0, 5));
    Engine::LogCapture log;
    CheckDay::LoadData();
    EXPECT_EQ(CheckDay::NumInDay.load(), 0);
    // The fallback of -1 tells a stored 0 from a missing key, so this proves the reset was written
    // and not just made in memory.
    EXPECT_EQ(Prefs::GetInt("countInDay", -1), 0);
    EXPECT_TRUE(Prefs::HasKey("countInDay"));
    EXPECT_EQ(Prefs::GetString("LastDayPlay"), "2024-03-10");
    EXPECT_FALSE(log.Contains("to day == last day"));

    // A flag is set only when it holds 1, as for every flag of the store: a stray 2 starts the
    // counter over from today (and is mended to 1), it does not compare the stored day.
    Prefs::SetInt("firstCheckDay", 2);
    Prefs::SetString("LastDayPlay", "2024-03-01");
    Prefs::SetInt("countInDay", 4);
    Start(LocalTime(2024, 3, 10, 18, 0));
    CheckDay::LoadData();
    EXPECT_EQ(Prefs::GetString("LastDayPlay"), "2024-03-10");
    EXPECT_EQ(Prefs::GetInt("firstCheckDay"), 1);
    // With the flag at a valid 1, the older stored day is what must lead to zero, this time
    // without a restart.
    Prefs::SetInt("firstCheckDay", 1);
    Prefs::SetString("LastDayPlay", "2024-03-01");
    CheckDay::LoadData();
    EXPECT_EQ(CheckDay::NumInDay.load(), 0);
}

// Four threads add 20000 each, so 80000 is reached only if no increment overwrites another. All
// threads are joined before the total is read.
TEST_F(CheckDayTest, IncrementsFromOtherThreadsAreNotLost) {
    CheckDay::LoadData();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i) ++CheckDay::NumInDay;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(CheckDay::NumInDay.load(), 80000);
}

}  // namespace

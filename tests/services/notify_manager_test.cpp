/*
 * Checks daily reminder scheduling, delivery and persistence against a clock the tests set by
 * hand. The fixture puts the data folder in a temporary directory, installs its clock and a
 * recording presenter, then creates the manager. A test changes the time and runs frames, after
 * which it reads the scheduled list, the recorded titles or the log. Restarting replaces the world
 * and manager but keeps the folder, which is how the schedule carries over between launches.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/app_events.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/sdk/local_notifications.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/temp_dir.h"
#include "services/notify_manager.h"
#include "support/world_fixture.h"

namespace {

namespace N = Engine::Notifications;
using std::chrono::hours;
using std::chrono::minutes;

// A local time of a fixed day (24 December 2026), as the player's clock shows it.
N::Clock::time_point At(int day, int hour, int minute = 0) {
    // tm_year counts from 1900 and tm_mon from zero, so 11 is December. With tm_isdst at -1,
    // mktime works out daylight saving for that date itself.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_isdst = -1;
    return N::Clock::from_time_t(std::mktime(&tm));
}

// The notifier over a data folder of its own; the clock is the test's, and what the desktop
// would show is recorded instead.
class NotifyManagerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Engine::DataPaths::SetOverride(dir.Path());
        Boot();
    }
    void TearDown() override {
        // The base teardown runs while the override is still set; only then is the override
        // cleared, so later tests do not inherit this folder.
        WorldTest::TearDown();
        Engine::DataPaths::SetOverride({});
    }
    // A launch: the world, the clock, the presenter and the manager.
    void Boot() {
        // Clock and presenter go in before the manager exists, so its first frame already uses
        // them. The lambda reads the member now on each call, so assigning it is enough to move
        // time.
        N::Center::SetClock([this] { return now; });
        N::Center::SetPresenter([this](const N::Scheduled& s) { shown.push_back(s.notification.title); });
        manager = &Engine::SceneObject::Create("NotifyManager").AddComponent<NotifyManager>();
        Frames(1);
    }
    void Restart() {
        Engine::World::Shutdown();
        Engine::World::Boot();
        // The override is set again after the world boots and before the manager is created, so
        // the new launch finds the same folder.
        Engine::DataPaths::SetOverride(dir.Path());
        Boot();
    }
    // Moves the clock and lets the manager's polling see it.
    void Until(N::Clock::time_point t) {
        // Time jumps in one step, so everything that fell due in between is handled in the frames
        // that follow.
        now = t;
        Frames(70);
    }

    Engine::Testing::TempDir dir{"notify"};
    N::Clock::time_point now = At(24, 9);
    // Points into the current world; Boot replaces it, and it must not be used between a shutdown
    // and the next Boot.
    NotifyManager* manager = nullptr;
    // Not cleared by Restart, so it gathers titles across launches within one test.
    std::vector<std::string> shown;
};

TEST_F(NotifyManagerTest, ClaimingAt9SchedulesTheNextDayAt9AndEvery24HoursAfter) {
    Engine::LogCapture log;
    manager->SendNotiRewardAndroid();
    EXPECT_TRUE(log.Contains("Noti"));
    auto list = N::Center::ScheduledNotifications();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].notification.fireTime, At(25, 9));
    EXPECT_EQ(list[0].notification.repeatInterval, hours(24)) << "exactly a day, not two readings of now";
    EXPECT_EQ(list[0].notification.title, "Tamboro!");
    EXPECT_EQ(list[0].notification.text, "Come back and get your daily reward!");
    EXPECT_EQ(list[0].channel, "default_channel");
    EXPECT_EQ(manager->identifier, list[0].id);

    Until(At(25, 8, 59));
    EXPECT_TRUE(shown.empty());
    Until(At(25, 9, 0) + std::chrono::seconds(1));
    EXPECT_EQ(shown, std::vector<std::string>{"Tamboro!"});
    EXPECT_TRUE(log.Contains("Notification received : " + std::to_string(list[0].id)));
    EXPECT_TRUE(log.Contains("send noti"));
    // Delivery came one second late, yet the next time is 9:00 plus 24 hours, counted from the
    // planned time.
    EXPECT_EQ(N::Center::ScheduledNotifications()[0].notification.fireTime, At(26, 9));

    // Claiming again the next day at 18:00 moves the one reminder there.
    Until(At(25, 18));
    manager->SendNotiRewardAndroid();
    list = N::Center::ScheduledNotifications();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].notification.fireTime, At(26, 18));
}

TEST_F(NotifyManagerTest, TheScheduleSurvivesARestartAndALongAbsenceShowsItOnce) {
    manager->SendNotiRewardAndroid();
    const int id = manager->identifier;
    Restart();
    auto list = N::Center::ScheduledNotifications();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, id);
    EXPECT_EQ(list[0].notification.fireTime, At(25, 9));

    // Back after three days: one reminder, and the next one still at 9 o'clock.
    Until(At(28, 12));
    // Four occurrences passed (the 25th to the 28th at 9:00), but only one is shown.
    EXPECT_EQ(shown.size(), 1u);
    Restart();
    EXPECT_EQ(N::Center::ScheduledNotifications()[0].notification.fireTime, At(29, 9));
    EXPECT_GT(N::Center::SendNotification({}, "default_channel"), id) << "ids are not reused";
}

TEST_F(NotifyManagerTest, PausingWithTheReminderScheduledShowsANoticeAndKeepsTheReminder) {
    manager->SendNotiRewardAndroid();
    Engine::AppEvents::NotifyPause(true);
    // The clock stays at 9:00 on the 24th, so the daily reminder cannot be due and only the pause
    // notice appears.
    Frames(70);
    EXPECT_EQ(shown, std::vector<std::string>{"Reminder Notification!"});
    Engine::AppEvents::NotifyPause(false);
    const auto list = N::Center::ScheduledNotifications();
    ASSERT_EQ(list.size(), 1u) << "the shown notice is cleared, the reminder stays";
    EXPECT_EQ(list[0].id, manager->identifier);
    EXPECT_EQ(list[0].notification.fireTime, At(25, 9));
}

TEST_F(NotifyManagerTest, ABrokenScheduleFileIsDroppedWithALogLine) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // restart reads it.
    std::ofstream(N::Center::File()) << "{ not json";
    Engine::LogCapture log;
    Restart();
    EXPECT_TRUE(N::Center::ScheduledNotifications().empty());
    EXPECT_TRUE(log.Contains("is unreadable"));
    manager->SendNotiRewardAndroid();
    EXPECT_EQ(N::Center::ScheduledNotifications().size(), 1u);
}

TEST_F(NotifyManagerTest, OpenedThroughTheReminderIsLoggedAtStart) {
    manager->SendNotiRewardAndroid();
    const int id = manager->identifier;
    Engine::World::Shutdown();
    Engine::World::Boot();
    Engine::DataPaths::SetOverride(dir.Path());
    // The steps of Restart are written out here because the intent has to be set after the world
    // boots and before the manager starts.
    N::Center::SetLaunchIntent(id);
    Engine::LogCapture log;
    Boot();
    EXPECT_TRUE(log.Contains("App was opened with notification!"));
}

TEST(DesktopNotifier, WithoutASessionBusItSaysSo) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Copied because changing the environment may invalidate the pointer from getenv; later bus is
    // only tested for null, to restore a variable that was set.
    const std::string saved = bus ? bus : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::string error;
    EXPECT_FALSE(N::ShowOnDesktop("Tamboro", "t", "b", &error));
    EXPECT_EQ(error, "no session bus");
    if (bus) ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
}

}  // namespace

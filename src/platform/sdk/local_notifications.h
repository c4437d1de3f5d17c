#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>
#include <string>

// A desktop stand-in for a phone's local-notification module. Scheduled notifications are kept
// in the data folder (notifications.json), so they survive a restart; while the game runs, one
// that falls due is shown through the desktop's notification service (freedesktop
// notifications over the session bus) when there is one, and logged otherwise, and the
// received-notification callback hears of it.
namespace Engine::Notifications {

using Clock = std::chrono::system_clock;

struct Channel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
    bool canBypassDnd = false, canShowBadge = false, enableLights = false, enableVibration = false;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    Clock::time_point fireTime{};
    // Zero: shown once.
    std::chrono::seconds repeatInterval{0};
};

enum class Status { Unknown, Scheduled, Delivered };

struct Scheduled {
    int id = 0;
    std::string channel;
    Notification notification;
};

class Center {
public:
    static void RegisterChannel(const Channel& channel);
    // Returns the notification's id (never 0).
    static int SendNotification(const Notification& notification, const std::string& channel);
    static void UpdateScheduledNotification(int id, const Notification& notification, const std::string& channel);
    static void CancelAllScheduledNotifications();
    static void CancelNotification(int id);
    static Status CheckScheduledNotificationStatus(int id);
    // id, channel, title, text; on the main thread.
    using Received = std::function<void(int, const std::string&, const std::string&, const std::string&)>;
    static void OnNotificationReceived(Received callback);
    // The notification the app was opened through, if any (set by the launcher).
    static std::optional<Scheduled> GetLastNotificationIntent();
    static void SetLaunchIntent(int id);

    static std::vector<Scheduled> ScheduledNotifications();
    // Main thread: shows what has fallen due by now (a frame hook calls it once a second).
    static void Poll();
    // Where the schedule is kept: <data>/notifications.json.
    static std::filesystem::path File();
    // Now, as the schedule sees it.
    static Clock::time_point Now();
    // Where "now" comes from; tests set their own. Null: the system clock.
    static void SetClock(std::function<Clock::time_point()> clock);
    // The desktop delivery; by default the session bus, else the log. Tests replace it.
    using Presenter = std::function<void(const Scheduled&)>;
    static void SetPresenter(Presenter presenter);
};

// Sends one notification over the session bus (org.freedesktop.Notifications.Notify). Blocks for
// the bus's answer; false without a bus or a notification service.
bool ShowOnDesktop(const std::string& appName, const std::string& title, const std::string& body,
                   std::string* error = nullptr);

}  // namespace Engine::Notifications

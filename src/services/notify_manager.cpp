/*
 * Keeps one repeating local notification scheduled and adds a one-time notice when the app is
 * paused. Start keeps the first instance across scenes and connects it to the app's pause events.
 * Both public senders go through Send, which clears the schedule before adding to it. The id in
 * identifier links the two parts: the pause notice is sent only while that notification is still
 * scheduled.
 */
#include "services/notify_manager.h"

#include "platform/core/app_events.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/sdk/local_notifications.h"

namespace {
namespace N = Engine::Notifications;
constexpr const char* kChannel = "default_channel";
}  // namespace

const bool NotifyManager::s_reset = Engine::ResetList::Add([] { instance.Reset(); });

void NotifyManager::Start() {
    NotifyManager* current = instance.Get();
    if (current && current != this) {
        Engine::World::Destroy(gameObject());
    } else {
        instance = Engine::Ref<NotifyManager>(*this);
        Engine::SceneManager::DontDestroyOnLoad(gameObject());
        Engine::Ref<NotifyManager> self(*this);
        pauseListener = Engine::AppEvents::OnPause([self](bool paused) {
            if (NotifyManager* m = self.Get()) m->OnPauseChanged(paused);
        });
    }
    N::Center::RegisterChannel({kChannel, "Default Channel", "For Generic notifications", 3, false, false, false, false});
    N::Center::OnNotificationReceived(
        [](int id, const std::string& channel, const std::string& title, const std::string& text) {
            Engine::Log::Debug("Notification received : " + std::to_string(id) + "\n" +
                               "\n Notification received: " + "\n .Title: " + title + "\n .Body: " + text +
                               "\n .Channel: " + channel);
            Engine::Log::Debug("send noti");
        });
    if (N::Center::GetLastNotificationIntent()) Engine::Log::Debug("App was opened with notification!");
}

// Only the registered instance has a pause listener to remove; a duplicate being destroyed must
// leave the reference and the listener alone.
void NotifyManager::OnDestroy() {
    if (instance.Get() == this) {
        Engine::AppEvents::Remove(pauseListener);
        instance.Reset();
    }
}

// Uses after both as the delay and as the repeat interval: with 24 hours, a call at 09:00 shows at
// 09:00 on each following day. The keep flag decides whether identifier moves to the new
// notification.
void NotifyManager::Send(const std::string& title, const std::string& text, std::chrono::seconds after, bool keep) {
    N::Center::CancelAllScheduledNotifications();
    // One reading of "now": the first showing and every repeat after it are exactly `after` apart.
    const N::Clock::time_point fire = N::Center::Now() + after;
    N::Notification n;
    n.title = title;
    n.text = text;
    n.smallIcon = "icon_0";
    n.largeIcon = "icon_1";
    n.fireTime = fire;
    n.repeatInterval = after;
    const int id = N::Center::SendNotification(n, kChannel);
    if (keep) identifier = id;
}

void NotifyManager::SendNotiRewardAndroid() {
    Send("Tamboro!", "Come back and get your daily reward!", std::chrono::hours(24), true);
    Engine::Log::Debug("Noti");
}

// Shows after one minute and repeats at that interval. Since keep is false, identifier stays as it
// was.
void NotifyManager::SendNotiRewardAndroidDaily(const std::string& tittle, const std::string& content) {
    Send(tittle, content, std::chrono::minutes(1), false);
}

// The daily reminder keeps its schedule: the pause notice is a one-off of its own (replacing the
// reminder by it, as the id would suggest, would lose tomorrow's reminder for good).
void NotifyManager::OnPauseChanged(bool paused) {
    if (paused) {
        // Without a scheduled reminder there is no notice, and pauseNotice is left unchanged.
        if (N::Center::CheckScheduledNotificationStatus(identifier) != N::Status::Scheduled) return;
        N::Notification notice;
        notice.title = "Reminder Notification!";
        notice.text = "You've paused the game!";
        notice.smallIcon = "main_icon";
        notice.largeIcon = "app_icon_large";
        // Due at once, and with no repeat interval set.
        notice.fireTime = N::Center::Now();
        pauseNotice = N::Center::SendNotification(notice, kChannel);
        return;
    }
    // Zero means no notice was sent. The id is cleared after each resume so that a later one does
    // not act on an old notice.
    if (pauseNotice && N::Center::CheckScheduledNotificationStatus(pauseNotice) == N::Status::Delivered)
        N::Center::CancelNotification(pauseNotice);
    pauseNotice = 0;
}

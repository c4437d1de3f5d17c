/*
 * Keeps a schedule of notifications in one process-wide state, mirrors it to a JSON file and
 * delivers what falls due. Calls that look at the records load the file first, and those that
 * change them write it out whole again. Registering a channel or sending a notification installs a
 * frame hook, which runs Poll; Poll picks the due records, saves, then presents each one and tells
 * the callbacks. The state has no lock, so it belongs to the main thread; the worker that makes
 * the blocking bus call gets only copied strings.
 */
#include "platform/sdk/local_notifications.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/storage/data_paths.h"

namespace Engine::Notifications {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kPollSeconds = 1.0;

SdkWorker& Worker() {
    static SdkWorker worker("Notifications");
    return worker;
}

struct Record {
    Scheduled s;
    Status status = Status::Scheduled;
};

struct State {
    bool loaded = false;
    // Delivered records stay here beside the scheduled ones, so their status can still be asked
    // for. The map's order makes Save and Poll go through them by ascending id.
    std::map<int, Record> records;
    // Saved with the records, so the id of a cancelled notification is not handed out again after
    // a restart.
    int nextId = 1;
    std::map<std::string, Channel> channels;
    std::vector<Center::Received> received;
    std::function<Clock::time_point()> clock;
    Center::Presenter presenter;
    std::optional<int> launchIntent;
    bool hooked = false;
    // Far enough in the past that the first frame to run the hook polls without waiting.
    double lastPoll = -1e9;
};
State& S() {
    static State s;
    return s;
}

// The fresh state has loaded set to false, so the next call that needs the schedule reads it from
// the file again.
const bool s_reset = ResetList::Add([] {
    Worker().Clear();
    S() = State{};
});

// Decides only what is due. The pace of polling follows Time::unscaledTime, so a replaced clock
// does not change it.
Clock::time_point CurrentTime() {
    return S().clock ? S().clock() : Clock::now();
}

// Drops the fraction: a fire time of 100.7 s is stored as 100, and after a reload falls due that
// much earlier.
long long Seconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

const char* StatusName(Status s) {
    return s == Status::Scheduled ? "scheduled" : s == Status::Delivered ? "delivered" : "unknown";
}

void Save() {
    json list = json::array();
    for (const auto& [id, r] : S().records) {
        const Notification& n = r.s.notification;
        list.push_back({{"id", id},
                        {"channel", r.s.channel},
                        {"title", n.title},
                        {"text", n.text},
                        {"smallIcon", n.smallIcon},
                        {"largeIcon", n.largeIcon},
                        {"fireTime", Seconds(n.fireTime)},
                        {"repeatSeconds", n.repeatInterval.count()},
                        {"status", StatusName(r.status)}});
    }
    const json doc = {{"nextId", S().nextId}, {"notifications", list}};
    const fs::path file = Center::File();
    const fs::path tmp = file.string() + ".tmp";
    std::error_code ec;
    {
        // The inner scope closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!(out << doc.dump(1) << "\n")) {
            Log::Errorf("notifications: cannot write {}", tmp.string());
            return;
        }
    }
    // Replaced in one step: a crash mid-write leaves the old schedule, never half of one.
    fs::rename(tmp, file, ec);
    if (ec) Log::Errorf("notifications: cannot keep the schedule in {}: {}", file.string(), ec.message());
}

void Load() {
    if (S().loaded) return;
    // Set before reading, so a missing or broken file is tried only once and the records in memory
    // count from then on.
    S().loaded = true;
    const fs::path file = Center::File();
    std::ifstream in(file);
    if (!in) return;
    try {
        const json doc = json::parse(in);
        S().nextId = std::max(1, doc.value("nextId", 1));
        for (const json& j : doc.at("notifications")) {
            Record r;
            // An entry must have its id and fireTime: at() throws without them, and the catch
            // below then drops the whole schedule. The other fields fall back to defaults.
            r.s.id = j.at("id").get<int>();
            r.s.channel = j.value("channel", "");
            Notification& n = r.s.notification;
            n.title = j.value("title", "");
            n.text = j.value("text", "");
            n.smallIcon = j.value("smallIcon", "");
            n.largeIcon = j.value("largeIcon", "");
            n.fireTime = Clock::time_point(std::chrono::seconds(j.at("fireTime").get<long long>()));
            n.repeatInterval = std::chrono::seconds(std::max<long long>(0, j.value("repeatSeconds", 0LL)));
            const std::string status = j.value("status", "scheduled");
            r.status = status == "delivered" ? Status::Delivered : Status::Scheduled;
            if (r.s.id <= 0) continue;
            // Keeps new ids clear of loaded ones even if the stored counter lags: nextId 3 beside
            // a record with id 7 gives 8.
            S().nextId = std::max(S().nextId, r.s.id + 1);
            S().records[r.s.id] = r;
        }
    } catch (const std::exception& e) {
        // The schedule is the game's own: a broken one is dropped (and said so), never fatal.
        Log::Errorf("notifications: {} is unreadable ({}); starting with no schedule", file.string(), e.what());
        // Also discards entries read before the error. nextId keeps the value it had reached, and
        // the file stays as it is until the next Save.
        S().records.clear();
    }
}

void DefaultPresent(const Scheduled& s) {
    const std::string title = s.notification.title;
    const std::string body = s.notification.text;
    // The bus call waits for an answer: off the main thread.
    Worker().Post(0.0, [title, body] {
        std::string error;
        if (ShowOnDesktop("Tamboro", title, body, &error))
            Log::Infof("notification shown: {}", title);
        else
            Log::Infof("notification (no desktop notifier: {}): {} - {}", error, title, body);
    });
}

void EnsureHook() {
    if (S().hooked) return;
    S().hooked = true;
    World::AddHook(World::Stage::Render, [] {
        if (Time::unscaledTime() - S().lastPoll < kPollSeconds) return;
        S().lastPoll = Time::unscaledTime();
        Center::Poll();
    });
}

}  // namespace

fs::path Center::File() {
    return DataPaths::Dir() / "notifications.json";
}

void Center::RegisterChannel(const Channel& channel) {
    EnsureHook();
    Load();
    S().channels[channel.id] = channel;
}

int Center::SendNotification(const Notification& notification, const std::string& channel) {
    EnsureHook();
    Load();
    // A fireTime already past is accepted, and the next Poll delivers it; a default one, the
    // clock's epoch, counts as past too.
    const int id = S().nextId++;
    S().records[id] = Record{{id, channel, notification}, Status::Scheduled};
    Save();
    return id;
}

void Center::UpdateScheduledNotification(int id, const Notification& notification, const std::string& channel) {
    Load();
    auto it = S().records.find(id);
    // Unknown and delivered ids are ignored without a word, so an update cannot bring a delivered
    // notification back.
    if (it == S().records.end() || it->second.status != Status::Scheduled) return;
    it->second.s.notification = notification;
    it->second.s.channel = channel;
    Save();
}

void Center::CancelAllScheduledNotifications() {
    Load();
    std::erase_if(S().records, [](const auto& kv) { return kv.second.status == Status::Scheduled; });
    Save();
}

// Removes the record whether scheduled or delivered; its status is Unknown afterwards.
void Center::CancelNotification(int id) {
    Load();
    if (S().records.erase(id)) Save();
}

Status Center::CheckScheduledNotificationStatus(int id) {
    Load();
    auto it = S().records.find(id);
    return it == S().records.end() ? Status::Unknown : it->second.status;
}

void Center::OnNotificationReceived(Received callback) {
    S().received.push_back(std::move(callback));
}

std::optional<Scheduled> Center::GetLastNotificationIntent() {
    Load();
    if (!S().launchIntent) return std::nullopt;
    auto it = S().records.find(*S().launchIntent);
    // The record may have been cancelled since, so the caller still gets the id, with an empty
    // channel and notification.
    if (it == S().records.end()) return Scheduled{*S().launchIntent, {}, {}};
    return it->second.s;
}

void Center::SetLaunchIntent(int id) {
    S().launchIntent = id;
}

std::vector<Scheduled> Center::ScheduledNotifications() {
    Load();
    std::vector<Scheduled> out;
    for (const auto& [id, r] : S().records)
        if (r.status == Status::Scheduled) out.push_back(r.s);
    return out;
}

// Works in two passes, because a presenter or callback may call back into Center and change the
// records, which must not happen while the loop walks them.
void Center::Poll() {
    Load();
    const Clock::time_point now = CurrentTime();
    std::vector<Scheduled> due;
    for (auto& [id, r] : S().records) {
        if (r.status != Status::Scheduled || r.s.notification.fireTime > now) continue;
        // Copied before the fire time moves on, so the presenter sees the time that fell due.
        due.push_back(r.s);
        Notification& n = r.s.notification;
        // With fireTime 100, a repeat of 60 and now at 250, the time steps through 160 and 220 to
        // 280, and one copy is shown. A time equal to now is stepped past too, or the next poll
        // would show it again.
        if (n.repeatInterval.count() > 0) {
            // A run after a long gap shows the reminder once, then keeps its time of day.
            while (n.fireTime <= now) n.fireTime += n.repeatInterval;
        } else {
            r.status = Status::Delivered;
        }
    }
    if (due.empty()) return;
    // Saved before anything is shown, so a crash while presenting does not repeat the notification
    // after a restart.
    Save();
    for (const Scheduled& s : due) {
        if (S().presenter)
            S().presenter(s);
        else
            DefaultPresent(s);
        // A callback may register another one, and growing the vector would break a loop over the
        // original. The newcomer hears of the next due notification, not this one.
        const auto callbacks = S().received;
        for (const auto& cb : callbacks) cb(s.id, s.channel, s.notification.title, s.notification.text);
    }
}

Clock::time_point Center::Now() {
    return CurrentTime();
}

void Center::SetClock(std::function<Clock::time_point()> clock) {
    S().clock = std::move(clock);
}

void Center::SetPresenter(Presenter presenter) {
    S().presenter = std::move(presenter);
}

bool ShowOnDesktop(const std::string& appName, const std::string& title, const std::string& body,
                   std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return fail("no session bus");
    DBusError err;
    dbus_error_init(&err);
    // A private connection: the game shares the bus with nobody inside its process.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &err);
    if (!bus) {
        std::string why = err.message ? err.message : "cannot connect";
        dbus_error_free(&err);
        return fail(why);
    }
    // libdbus ends the process by default when a bus connection of this kind drops; the game must
    // outlive its bus.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                     "org.freedesktop.Notifications", "Notify");
    bool ok = false;
    // Stands for a failed message creation or append, which libdbus reports when memory runs out;
    // a failed call replaces it below.
    std::string why = "out of memory";
    if (call) {
        DBusMessageIter args, list;
        dbus_message_iter_init_append(call, &args);
        // The append calls take the address of a value, so each argument needs a variable of its
        // own. Their order and types must match the signature of Notify.
        const char* app = appName.c_str();
        dbus_uint32_t replaces = 0;
        const char* icon = "";
        const char* summary = title.c_str();
        const char* text = body.c_str();
        dbus_int32_t timeout = -1;
        ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app) &&
             dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
             dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
             dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
             dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &text);
        // The actions and the hints are empty, but both arrays must be present for the signature
        // to match.
        ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &list) &&
             dbus_message_iter_close_container(&args, &list);
        ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &list) &&
             dbus_message_iter_close_container(&args, &list);
        ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &timeout);
        if (ok) {
            // Waits at most 2000 ms. An error reply also comes back as null, with its text in err.
            DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 2000, &err);
            if (reply) {
                dbus_message_unref(reply);
            } else {
                ok = false;
                why = err.message ? err.message : "no answer";
                dbus_error_free(&err);
            }
        }
        dbus_message_unref(call);
    }
    // A private connection has to be closed before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return ok ? true : fail(why);
}

}  // namespace Engine::Notifications

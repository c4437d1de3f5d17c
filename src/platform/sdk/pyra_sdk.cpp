/*
 * Queues analytics events in memory and appends them in batches to one JSON-lines file per local
 * day, and hands a token and messages to registered handlers. LogEvent adds to the pending list in
 * S() and posts WriteBatch to the "Pyra" worker; Flush runs the same WriteBatch on the calling
 * thread. Until DefaultInstance turns the service on, events only collect. S().lock guards the
 * shared state, and code that needs both locks takes WriteLock first. Handlers run on the worker
 * from a copy of their list, with no lock held.
 */
#include "platform/sdk/pyra_sdk.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/app_events.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/crash_reporter.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/storage/data_paths.h"

namespace Engine::Pyra {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

SdkWorker& Worker() {
    static SdkWorker worker("Pyra");
    return worker;
}

// The time is taken in LogEvent, so an event written later is still filed under the day it
// happened.
struct Pending {
    std::string name;
    Clock::time_point when;
};

// A std::mutex cannot be assigned, so the reset callback restores the fields one by one; a new
// field has to be added there too.
struct State {
    std::mutex lock;
    bool started = false;
    std::string version = TB_VERSION;
    AnalyticsSettings settings;
    std::vector<Pending> pending;
    // Set while a posted WriteBatch is due, so a burst of events does not post a delayed write for
    // each of them.
    bool flushPosted = false;
    // Counts both events refused by a full queue and events a batch could not store.
    std::size_t dropped = 0;
    std::string fullDay;  // the day whose file was found full (logged once)
    std::function<Clock::time_point()> clock;
    std::string session;
    std::vector<std::function<void(const std::string&)>> tokenHandlers;
    std::vector<std::function<void(const Message&)>> messageHandlers;
    // 0 means that no listener is registered.
    int quitListener = 0;
};
State& S() {
    static State s;
    return s;
}
// Writing is serialised apart from the queue, so that LogEvent never waits for the disk.
std::mutex& WriteLock() {
    static std::mutex m;
    return m;
}

// Draws one 64-bit number and writes its 16 hex digits lowest first: 0x1a becomes "a1" followed by
// fourteen zeros.
std::string NewSession() {
    std::random_device rd;
    std::mt19937_64 rng((static_cast<unsigned long long>(rd()) << 32) ^ rd());
    static const char* hex = "0123456789abcdef";
    std::string id(16, '0');
    const unsigned long long v = rng();
    for (int i = 0; i < 16; ++i) id[static_cast<size_t>(i)] = hex[(v >> (i * 4)) & 15];
    return id;
}

const bool s_reset = ResetList::Add([] {
    // Cleared before the lock is taken: Clear waits for the running task, and a WriteBatch in
    // progress needs S().lock, so the other order would deadlock.
    Worker().Clear();
    CrashReporter::Uninstall();
    std::lock_guard guard(S().lock);
    if (S().quitListener) AppEvents::Remove(S().quitListener);
    State& s = S();
    s.started = false;
    s.version = TB_VERSION;
    s.settings = AnalyticsSettings{};
    s.pending.clear();
    s.flushPosted = false;
    s.dropped = 0;
    s.fullDay.clear();
    s.clock = nullptr;
    s.session.clear();
    s.tokenHandlers.clear();
    s.messageHandlers.clear();
    s.quitListener = 0;
});

// The caller holds S().lock. A clock given to SetClock runs under it and must not call anything
// here that takes it again.
Clock::time_point NowLocked() {
    return S().clock ? S().clock() : Clock::now();
}

// Gives the local day, while IsoTime gives UTC: at UTC+2 an event at 00:30 on the 2nd goes into
// the file of the 2nd with a time of 22:30 on the 1st.
std::string DayText(Clock::time_point when) {
    const std::time_t t = Clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string IsoTime(Clock::time_point when) {
    const std::time_t t = Clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms < 0 ? ms + 1000 : ms));
    return out;
}

// Day files older than keepDays go; the names sort by date.
void Prune(const fs::path& folder, Clock::time_point now, int keepDays) {
    // The day of now is one of the kept days: with keepDays 7 on the 10th, oldest names the 4th,
    // so the 3rd and earlier go.
    const std::string oldest = "events-" + DayText(now - std::chrono::hours(24) * (keepDays - 1)) + ".jsonl";
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The prefix and length checks pass over other files, and equal lengths with zero-padded
        // dates make the text comparison a date comparison.
        if (name.rfind("events-", 0) == 0 && name.size() == oldest.size() && name < oldest) fs::remove(it->path(), ec);
    }
}

void WriteBatch() {
    std::vector<Pending> batch;
    AnalyticsSettings settings;
    std::string session;
    // Held from taking the batch to the end of its write, so a Flush that finds nothing pending
    // returns only once a batch the worker took is on disk.
    std::lock_guard write(WriteLock());
    {
        // The swap empties the queue in one step, so the lock is free again before any disk work.
        // Clearing flushPosted under the same lock lets the next event after the swap post a new
        // write.
        std::lock_guard guard(S().lock);
        S().flushPosted = false;
        // Before the start the events stay in pending, for the write that DefaultInstance posts.
        if (!S().started) return;
        batch.swap(S().pending);
        settings = S().settings;
        session = S().session;
    }
    if (batch.empty()) return;
    const fs::path folder = Analytics::Folder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string day;
    std::ofstream out;
    std::size_t size = 0;
    std::size_t lost = 0;
    for (const Pending& e : batch) {
        const std::string d = DayText(e.when);
        // day starts empty, so the first event of each batch opens a file; a batch that crosses
        // midnight closes it and opens the next.
        if (d != day) {
            out.close();
            day = d;
            const fs::path file = folder / ("events-" + day + ".jsonl");
            // Bytes left by earlier batches and runs count towards the limit too.
            size = fs::exists(file, ec) ? static_cast<std::size_t>(fs::file_size(file, ec)) : 0;
            out.open(file, std::ios::app | std::ios::binary);
            if (!out) Log::Errorf("analytics: cannot write {}", file.string());
            Prune(folder, e.when, settings.keepDays);
        }
        const std::string line =
            nlohmann::json{{"name", e.name}, {"time", IsoTime(e.when)}, {"session", session}}.dump() + "\n";
        // A line is written whole or not at all. With a limit of 1048576 and 1048500 bytes in the
        // file, a line of 76 bytes still fits and one of 90 is lost.
        if (!out || size + line.size() > settings.maxFileBytes) {
            ++lost;
            std::lock_guard guard(S().lock);
            // Remembering the day keeps every further lost event from logging again; a file that
            // did not open has been reported above.
            if (S().fullDay != day && out) {
                S().fullDay = day;
                Log::Warningf("analytics: the file of {} is full ({} bytes); further events are dropped", day,
                              settings.maxFileBytes);
            }
            continue;
        }
        out << line;
        size += line.size();
    }
    out.flush();
    if (lost) {
        std::lock_guard guard(S().lock);
        S().dropped += lost;
    }
}

}  // namespace

const char* Name(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UnavailableOther";
}

void App::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // The hook installed here drains the queue that the answer is posted to below.
    SdkClock::Attach();
    const fs::path data = DataPaths::Dir();
    Worker().Post(0.0, [data, done = std::move(done)] {
        // What the desktop service needs is a folder it can write.
        std::error_code ec;
        const fs::path probe = data / ".pyra-check";
        DependencyStatus status = DependencyStatus::UnavailableMissing;
        {
            // The inner block closes the probe before it is removed. If it cannot be opened, the
            // status stays UnavailableMissing.
            std::ofstream f(probe);
            if (f && (f << "ok")) status = DependencyStatus::Available;
        }
        fs::remove(probe, ec);
        SdkClock::PostToMain([done, status] {
            if (done) done(status);
        });
    });
}

void App::DefaultInstance() {
    std::string version;
    {
        // Testing and setting started under one lock lets only the first call go on. The lock is
        // released before the crash reporter and AppEvents are called.
        std::lock_guard guard(S().lock);
        if (S().started) return;
        S().started = true;
        if (S().session.empty()) S().session = NewSession();
        // Copied here for the crash reporter, so SetVersion has to be called earlier to have an
        // effect.
        version = S().version;
    }
    const fs::path crashes = DataPaths::Dir() / "crashes";
    CrashReporter::AnnouncePrevious(crashes);
    CrashReporter::Install(crashes, version);
    const int quit = AppEvents::OnQuit([] { Analytics::Flush(); });
    {
        std::lock_guard guard(S().lock);
        S().quitListener = quit;
    }
    // This installation's token, kept in the data folder so that it stays the same.
    const fs::path tokenFile = DataPaths::Dir() / "pyra_token";
    std::string token;
    {
        std::ifstream in(tokenFile);
        std::getline(in, token);
    }
    // A missing file leaves token empty; that or any other length than two 16-digit ids gets a new
    // token, which replaces the file.
    if (token.size() != 32) {
        token = NewSession() + NewSession();
        std::ofstream(tokenFile) << token << "\n";
    }
    Worker().Post(0.0, [token] {
        std::vector<std::function<void(const std::string&)>> handlers;
        {
            // Copied when the task runs, so handlers added after this call but before that moment
            // are still told. Calling the copy unlocked lets a handler register another one.
            std::lock_guard guard(S().lock);
            handlers = S().tokenHandlers;
        }
        for (auto& h : handlers) h(token);
    });
    // Events sent before the start are written now.
    Worker().Post(0.0, [] { WriteBatch(); });
}

bool App::Started() {
    std::lock_guard guard(S().lock);
    return S().started;
}

void App::SetVersion(std::string version) {
    std::lock_guard guard(S().lock);
    S().version = std::move(version);
}

bool Analytics::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    // The cast matters: isalpha and isalnum are undefined for negative values, which a plain char
    // can hold.
    if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

void Analytics::LogEvent(std::string_view name) {
    if (!IsValidName(name)) {
        Log::Warningf("analytics: event name \"{}\" refused (at most 40 letters, digits or underscores, a letter first)",
                      name);
        return;
    }
    bool post = false;
    double delay = 0.0;
    {
        std::lock_guard guard(S().lock);
        // A full queue drops the new event and keeps the older ones; before the start this is what
        // bounds the list.
        if (S().pending.size() >= S().settings.maxPending) {
            ++S().dropped;
            return;
        }
        S().pending.push_back({std::string(name), NowLocked()});
        // With the default settings the first event posts a write 5 seconds ahead and the
        // sixteenth posts one at once. The delayed one still runs and writes whatever is waiting
        // by then, or returns on an empty batch.
        if (S().started && !S().flushPosted) {
            S().flushPosted = true;
            post = true;
            delay = S().pending.size() >= S().settings.batchSize ? 0.0 : S().settings.flushSeconds;
        } else if (S().started && S().pending.size() >= S().settings.batchSize) {
            post = true;
        }
    }
    if (post) Worker().Post(delay, [] { WriteBatch(); });
}

// May wait for a batch the worker is writing. Before DefaultInstance it writes nothing and leaves
// the events queued.
void Analytics::Flush() {
    WriteBatch();
}

// A batch already taken keeps the settings it copied; later events and batches use the new ones.
void Analytics::Configure(const AnalyticsSettings& settings) {
    std::lock_guard guard(S().lock);
    S().settings = settings;
}

fs::path Analytics::Folder() {
    return DataPaths::Dir() / "analytics";
}

// WriteBatch and Prune build the same name themselves, so a change of its form has to be made in
// all three.
fs::path Analytics::FileFor(Clock::time_point when) {
    return Folder() / ("events-" + DayText(when) + ".jsonl");
}

// Makes the id on first use, so it can be asked for before DefaultInstance, which then keeps it.
// The reference leads to shared state that a reset clears.
const std::string& Analytics::SessionId() {
    std::lock_guard guard(S().lock);
    if (S().session.empty()) S().session = NewSession();
    return S().session;
}

void Analytics::SetClock(std::function<Clock::time_point()> clock) {
    std::lock_guard guard(S().lock);
    S().clock = std::move(clock);
}

void Messaging::OnTokenReceived(std::function<void(const std::string&)> handler) {
    std::lock_guard guard(S().lock);
    S().tokenHandlers.push_back(std::move(handler));
}

void Messaging::OnMessageReceived(std::function<void(const Message&)> handler) {
    std::lock_guard guard(S().lock);
    S().messageHandlers.push_back(std::move(handler));
}

void Messaging::Deliver(const Message& message) {
    // The message is captured by value, because the caller's object may be gone when the worker
    // gets to it.
    Worker().Post(0.0, [message] {
        std::vector<std::function<void(const Message&)>> handlers;
        {
            std::lock_guard guard(S().lock);
            handlers = S().messageHandlers;
        }
        for (auto& h : handlers) h(message);
    });
}

}  // namespace Engine::Pyra

#pragma once
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// A stand-in for the "Pyra" analytics, crash-report and messaging SDK. On a desktop it keeps
// everything local: analytics events go to JSON-lines files in the data folder (one per day,
// bounded), crash reports to the data folder's crashes/ (see CrashReporter), and messaging gives
// this installation a registration token; no push service reaches a desktop.
namespace Engine::Pyra {

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
const char* Name(DependencyStatus status);

class App {
public:
    // Checks what the service needs (a writable data folder) on the SDK's thread; done runs
    // on the main thread at the end of a frame, as the real SDK's main-thread continuation does.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // Starts the service once: the analytics sink, crash reports, messaging. Main thread.
    static void DefaultInstance();
    static bool Started();
    // The version written into crash reports.
    static void SetVersion(std::string version);
};

struct AnalyticsSettings {
    std::size_t maxFileBytes = 1 << 20;  // one day's file; beyond it events are dropped
    int keepDays = 7;                    // older day files are deleted
    std::size_t batchSize = 16;          // a batch is written once this many are waiting...
    double flushSeconds = 5.0;           // ...or this long after its first event
    std::size_t maxPending = 1000;       // waiting events beyond this are dropped
};

class Analytics {
public:
    // At most 40 characters, a letter first, then letters, digits and underscores.
    static bool IsValidName(std::string_view name);
    // Any thread. Invalid names are refused with a log line; valid ones wait for the next batch
    // (events sent before the service started wait for it).
    static void LogEvent(std::string_view name);
    // Writes every waiting event now (the service must have started). Any thread.
    static void Flush();

    static void Configure(const AnalyticsSettings& settings);
    // The folder of the day files: <data>/analytics.
    static std::filesystem::path Folder();
    // The file of the day containing `when`, in local time: events-YYYY-MM-DD.jsonl.
    static std::filesystem::path FileFor(std::chrono::system_clock::time_point when);
    static const std::string& SessionId();
    // Where the time comes from; tests set their own. Null: the system clock.
    static void SetClock(std::function<std::chrono::system_clock::time_point()> clock);
};

struct Message {
    std::string from;
    std::string title;
    std::string body;
};

class Messaging {
public:
    // Main thread; the handlers run on the SDK's thread.
    static void OnTokenReceived(std::function<void(const std::string& token)> handler);
    static void OnMessageReceived(std::function<void(const Message& message)> handler);
    // A message arriving (a desktop has no push service; tests and tools deliver them).
    static void Deliver(const Message& message);
};

}  // namespace Engine::Pyra

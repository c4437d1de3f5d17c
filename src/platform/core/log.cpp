/*
 * Sends each line through Write: first to the capture and the tap, then past the filters to the
 * sink or stderr. One mutex guards the settings and is held for the whole of Write, so lines from
 * several threads do not mix. It is not recursive: a sink or tap that logs would lock up its own
 * thread.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace Engine {
namespace {
// Log may be written from worker threads (decoders, ad network callbacks).
std::mutex& LogMutex() {
    // Built on first use, so static initialisers in other files can log too.
    static std::mutex m;
    return m;
}
LogLevel g_level = LogLevel::Info;
bool g_enabled = true;
Log::Sink g_sink;
// The innermost capture; only this one receives lines, and those around it wait.
LogCapture* g_capture = nullptr;
Log::Tap g_tap = nullptr;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Off: return "off";
    }
    return "?";
}
}  // namespace

// With the level at Off even errors stay out of the output, since Error (3) is below Off (4). The
// capture and the tap still get them.
void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(LogMutex());
    if (g_capture) g_capture->lines.push_back({level, std::string(text)});
    if (g_tap) g_tap(level, text.data(), text.size());
    // Switched off, the log still reports errors: a failure must never be silent.
    if ((!g_enabled && level < LogLevel::Error) || level < g_level || level == LogLevel::Off) return;
    if (g_sink) {
        g_sink(level, text);
        return;
    }
    // The length is passed along because a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
}

void Log::SetLevel(LogLevel level) {
    std::lock_guard lock(LogMutex());
    g_level = level;
}
LogLevel Log::Level() { return g_level; }
void Log::SetEnabled(bool enabled) {
    std::lock_guard lock(LogMutex());
    g_enabled = enabled;
}
bool Log::Enabled() { return g_enabled; }
void Log::SetTap(Tap tap) {
    std::lock_guard lock(LogMutex());
    g_tap = tap;
}
void Log::SetSink(Sink sink) {
    std::lock_guard lock(LogMutex());
    g_sink = std::move(sink);
}

// Matches exact lower-case names only; "Info" gives the fallback.
LogLevel Log::ParseLevel(std::string_view name, LogLevel fallback) {
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warning" || name == "warn") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    if (name == "off" || name == "none") return LogLevel::Off;
    return fallback;
}

LogCapture::LogCapture() {
    std::lock_guard lock(LogMutex());
    previous = g_capture;
    g_capture = this;
}
// Captures must end in the reverse order of their start, as nested locals do. Otherwise g_capture
// would be set to one that is already gone.
LogCapture::~LogCapture() {
    std::lock_guard lock(LogMutex());
    g_capture = previous;
}
bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }
// Counts lines, not occurrences: a fragment found twice in one line adds 1. The lock is needed
// because other threads may be adding lines.
int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(LogMutex());
    int n = 0;
    for (const auto& l : lines)
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

}  // namespace Engine

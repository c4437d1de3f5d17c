#pragma once
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

// The engine log. Lines below the level, or any line while the log is switched off, are dropped.
// Tests attach a capture sink to read what was written.
class Log {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    template <class... A>
    static void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Warningf(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }
    template <class... A>
    static void Debugf(fmt::format_string<A...> f, A&&... a) { Debug(fmt::format(f, std::forward<A>(a)...)); }

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // The game's intro switches the log off: diagnostics are then not written, errors still are.
    static void SetEnabled(bool enabled);
    static bool Enabled();
    // Replaces stderr output; pass nullptr to restore it.
    static void SetSink(Sink sink);
    static LogLevel ParseLevel(std::string_view name, LogLevel fallback);

    // Sees every line, whatever the level or the off switch, under the log's lock: the crash
    // reporter keeps the last lines with it. A plain function, so that it can be set once and
    // never allocates; nullptr removes it.
    using Tap = void (*)(LogLevel level, const char* text, size_t length);
    static void SetTap(Tap tap);
};

// Records every line written while it lives, whatever the level or the off switch says
// (tests need to see lines a running game would drop).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Log::Line>& Lines() const { return lines; }
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear() { lines.clear(); }

private:
    friend class Log;
    std::vector<Log::Line> lines;
    LogCapture* previous = nullptr;
};

}  // namespace Engine

#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace Engine {

// Writes a crash report when the process dies of a fatal signal (SIGSEGV, SIGABRT, SIGFPE,
// SIGILL, SIGBUS) or an unhandled exception (std::terminate): the version, the signal, a
// backtrace and the last log lines, into <folder>/crash-<time>-<pid>.txt. The handler makes only
// async-signal-safe calls: everything it needs (the folder's path, the version, the log ring) is
// prepared at Install, and the backtrace is written straight to the file.
class CrashReporter {
public:
    // Installs the handlers; again with another folder moves them there. False when the folder
    // cannot be made (nothing is installed then).
    static bool Install(const std::filesystem::path& folder, const std::string& version);
    static bool Installed();
    // A report that no launch has announced yet: logs one line naming it and marks it seen
    // (moved into <folder>/seen/). Returns its new path.
    static std::optional<std::filesystem::path> AnnouncePrevious(const std::filesystem::path& folder);
    // Puts back the handlers that were there before Install (tests).
    static void Uninstall();
};

}  // namespace Engine

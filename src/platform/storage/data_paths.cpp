/*
 * Works out the player's data folder afresh on each call; only the override and the last folder
 * that failed are kept between calls, in one static that the reset list empties. Resolve makes the
 * choice and creates nothing. Dir adds the creation, and PrefsFile goes through Dir, so merely
 * asking for that path can create the folder.
 */
#include "platform/storage/data_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace Engine {
namespace {

namespace fs = std::filesystem;

struct State {
    fs::path override;
    fs::path failedDir;  // the last folder that could not be created, so it is logged once
};

State& S() {
    static State s;
    return s;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { S() = State{}; });

// A variable set to an empty string counts as unset, so an empty HOME falls through to the
// password database.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

fs::path HomeDir() {
    if (const char* home = Env("HOME")) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

void DataPaths::SetOverride(const fs::path& dir) {
    State& s = S();
    if (dir.empty()) {
        s.override.clear();
        return;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(dir, ec);
    // Normalising works on the text alone: /a/./b/../c becomes /a/c, without following symlinks.
    s.override = ec ? dir : absolute.lexically_normal();
}

const fs::path& DataPaths::Override() {
    return S().override;
}

fs::path DataPaths::Resolve() {
    if (!S().override.empty()) return S().override;
    if (const char* dir = Env("TAMBORO_DATA_DIR")) return dir;
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = Env("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "tamboro";
    if (const fs::path home = HomeDir(); !home.empty()) return home / ".local" / "share" / "tamboro";
    return fs::current_path() / "tamboro-data";
}

fs::path DataPaths::Dir() {
    const fs::path dir = Resolve();
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return dir;
    fs::create_directories(dir, ec);
    // A second error code keeps the reason left by create_directories intact for the log.
    std::error_code statError;
    if (ec || !fs::is_directory(dir, statError)) {
        State& s = S();
        if (s.failedDir != dir)
            Log::Error("DataPaths: cannot create the data folder " + dir.string() + " (" +
                       (ec ? ec.message() : std::string("not a folder")) + ")");
        // Only the latest failure is remembered: failures of A, A, B, A log three times.
        s.failedDir = dir;
    }
    return dir;
}

fs::path DataPaths::PrefsFile() {
    return Dir() / "prefs.sqlite";
}

}  // namespace Engine

#pragma once
#include <filesystem>

namespace Engine {

// The folder of the player's own data (preferences, logs, shared pictures). In order of
// precedence: the --data-dir option (SetOverride), $TAMBORO_DATA_DIR, $XDG_DATA_HOME/tamboro,
// $HOME/.local/share/tamboro. The folder is created when asked for.
class DataPaths {
public:
    // An empty path removes the override. A relative path is taken from the current folder now.
    static void SetOverride(const std::filesystem::path& dir);
    static const std::filesystem::path& Override();
    // The folder, without creating it.
    static std::filesystem::path Resolve();
    // The folder, created if missing. A folder that cannot be created is logged once and still
    // returned, so that whoever opens a file in it falls back on its own.
    static std::filesystem::path Dir();
    static std::filesystem::path PrefsFile();
};

}  // namespace Engine

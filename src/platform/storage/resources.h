#pragma once
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

// Data assets and text resources by name: a relative path without extension ("SongData",
// "songs/neon_drive") looked up in each search root in turn. The default roots are
// $TAMBORO_ASSET_DIR (when set), then the generated content, then the hand-written assets.
// Names are data, so a name that could leave the roots (absolute, or with "..") is refused.
class Resources {
public:
    static void SetRoots(std::vector<std::filesystem::path> roots);
    // Goes back to the default roots (the state after start-up).
    static void UseDefaultRoots();
    static std::vector<std::filesystem::path> Roots();
    // TAMBORO_ASSET_DIR when set, then the installed data beside the binary
    // (<prefix>/share/tamboro) or, in a build tree, the generated and hand-written folders.
    static std::vector<std::filesystem::path> DefaultRoots();
    static std::optional<std::filesystem::path> InstalledRoot();

    static bool IsSafeName(std::string_view name);

    // The first existing file: roots in order, and in each root the extensions in order
    // (".json" or "json"; "" or an empty list means the name as it stands). Silent when nothing
    // is found; logs a refused name.
    static std::optional<std::filesystem::path> Find(std::string_view name,
                                                     std::initializer_list<std::string_view> extensions);
    // "<name>.json", parsed. Missing, unreadable or malformed: one log line and nullopt.
    static std::optional<nlohmann::json> LoadJson(std::string_view name);
    // The file's bytes. Missing or unreadable: one log line and nullopt.
    static std::optional<std::string> LoadText(std::string_view name,
                                               std::initializer_list<std::string_view> extensions = {".txt"});
};

}  // namespace Engine

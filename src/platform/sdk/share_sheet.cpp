/*
 * Puts the text of a share request on the clipboard, opens the folder of its file and reports
 * through onResult what worked. The folder goes to the opener kept in S() if SetFolderOpener gave
 * one, otherwise to ProcessSpawn.
 */
#include "platform/sdk/share_sheet.h"

#include <cstdlib>
#include <mutex>

#include "platform/backend/clipboard.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/sdk/process_spawn.h"
#include "platform/storage/data_paths.h"

namespace Engine {
namespace {

struct State {
    std::function<bool(const std::filesystem::path&)> open;
};
State& S() {
    static State s;
    return s;
}
const bool s_reset = ResetList::Add([] { S() = State{}; });

}  // namespace

std::filesystem::path ShareSheet::CacheFolder() {
    // A data folder chosen for this run (tests, a second profile) keeps its cache with it.
    const char* dataDir = std::getenv("TAMBORO_DATA_DIR");
    // An empty variable counts as unset.
    if (!DataPaths::Override().empty() || (dataDir && *dataDir)) return DataPaths::Dir() / "cache";
    // Only an absolute path is taken; a relative one falls through to HOME, and without a usable
    // HOME the data folder serves.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "tamboro";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "tamboro";
    return DataPaths::Dir() / "cache";
}

void ShareSheet::Show(const Request& request) {
    const bool copied = Clipboard::Put(request.text);
    const std::filesystem::path folder = request.file.parent_path();
    const bool opened = S().open ? S().open(folder) : ProcessSpawn::OpenOnDesktop(folder.string());
    Log::Infof("share: \"{}\" {}, {} in {}", request.subject,
               copied ? "on the clipboard" : "kept (no desktop clipboard)", request.file.filename().string(),
               folder.string());
    // Called before Show returns. When both steps worked the app is "file-manager"; "clipboard" is
    // named only if the folder did not open.
    if (request.onResult)
        request.onResult(copied || opened ? "Shared" : "NotShared",
                         opened ? "file-manager" : copied ? "clipboard" : "");
}

void ShareSheet::SetFolderOpener(std::function<bool(const std::filesystem::path&)> open) {
    S().open = std::move(open);
}

}  // namespace Engine

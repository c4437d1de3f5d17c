#include "platform/sdk/share_sheet.h"

#include <spawn.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/data_paths.h"

extern char** environ;

namespace Engine {
namespace {

struct State {
    std::string clipboard;
    std::function<bool(const std::string&)> put;
    std::function<bool(const std::filesystem::path&)> open;
};
State& S() {
    static State s;
    return s;
}
const bool s_reset = ResetList::Add([] { S() = State{}; });

bool SpawnOpen(const std::filesystem::path& folder) {
    pid_t pid = 0;
    std::string path = folder.string();
    char* argv[] = {const_cast<char*>("xdg-open"), path.data(), nullptr};
    return posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0;
}

}  // namespace

std::filesystem::path ShareSheet::CacheFolder() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "tamboro";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "tamboro";
    return DataPaths::Dir() / "cache";
}

void ShareSheet::Show(const Request& request) {
    S().clipboard = request.text;
    const bool copied = S().put ? S().put(request.text) : true;
    const std::filesystem::path folder = request.file.parent_path();
    const bool opened = S().open ? S().open(folder) : SpawnOpen(folder);
    Log::Infof("share: \"{}\" on the clipboard, {} in {}", request.subject, request.file.filename().string(),
               folder.string());
    if (request.onResult)
        request.onResult(copied || opened ? "Shared" : "NotShared", opened ? "file-manager" : "clipboard");
}

std::string ShareSheet::ClipboardText() {
    return S().clipboard;
}

void ShareSheet::SetClipboard(std::function<bool(const std::string&)> put) {
    S().put = std::move(put);
}

void ShareSheet::SetFolderOpener(std::function<bool(const std::filesystem::path&)> open) {
    S().open = std::move(open);
}

}  // namespace Engine

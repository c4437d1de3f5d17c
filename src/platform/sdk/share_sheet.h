#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace Engine {

// The desktop's share sheet: the text goes to the clipboard and the file's folder opens in the
// file manager; the result callback hears "Shared" (or "NotShared" when neither worked) and the
// app that took it.
class ShareSheet {
public:
    struct Request {
        std::filesystem::path file;
        std::string subject;
        std::string text;
        std::function<void(const std::string& result, const std::string& app)> onResult;
    };
    static void Show(const Request& request);
    // The app's temporary cache folder: the data folder's cache/ when the run names its data
    // folder (--data-dir, $TAMBORO_DATA_DIR), else $XDG_CACHE_HOME/tamboro, else ~/.cache/tamboro.
    static std::filesystem::path CacheFolder();
    // Where the folder goes instead of the desktop's file manager (tests).
    static void SetFolderOpener(std::function<bool(const std::filesystem::path&)> open);
};

}  // namespace Engine

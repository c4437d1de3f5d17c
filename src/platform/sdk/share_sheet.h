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
    // The app's temporary cache folder: $XDG_CACHE_HOME/tamboro, else ~/.cache/tamboro, else the
    // data folder's cache/.
    static std::filesystem::path CacheFolder();
    // The last text put on the clipboard (the desktop's own clipboard as well when one is there).
    static std::string ClipboardText();
    // Where the clipboard text and the folder go; tests and headless runs set their own.
    static void SetClipboard(std::function<bool(const std::string&)> put);
    static void SetFolderOpener(std::function<bool(const std::filesystem::path&)> open);
};

}  // namespace Engine

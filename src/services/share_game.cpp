/*
 * Shares a promotional picture with an invitation text, and separately tests whether the internet
 * can be reached. Share starts a coroutine that reads the bundled picture, writes a fresh copy
 * into the cache folder, prunes older copies and only then opens the share sheet; a failed read or
 * write is logged and ends it early. GameNetwork sends one small request at a time and stores a
 * success in a static flag shared by its instances.
 */
#include "services/share_game.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <utility>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/render/png_image.h"
#include "platform/sdk/share_sheet.h"
#include "platform/sdk/web_request.h"
#include "platform/storage/resources.h"

namespace fs = std::filesystem;

std::string ShareGame::InvitationText() {
    return std::string("The game is too interesting. Download and play: ") + kStoreUrl;
}

void ShareGame::PruneOldPictures(const fs::path& folder, const fs::path& keep) {
    // Every share leaves a picture; the newest few stay for share targets still reading them.
    std::vector<std::pair<fs::file_time_type, fs::path>> pictures;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // The prefix must match the name built in ShareRoutine. Other files in the folder are
        // neither counted nor removed.
        if (name.rfind("shared img", 0) != 0 || entry.path().extension() != ".png") continue;
        // If the time cannot be read, the call returns the earliest possible value, so that
        // picture sorts as the oldest.
        pictures.emplace_back(entry.last_write_time(ec), entry.path());
    }
    if (static_cast<int>(pictures.size()) <= kPicturesKept) return;
    // Newest first, with equal times ordered by path. Of six pictures the last two are removed,
    // except the one named by keep.
    std::sort(pictures.begin(), pictures.end(), std::greater<>());
    for (size_t i = kPicturesKept; i < pictures.size(); ++i)
        if (pictures[i].second != keep) fs::remove(pictures[i].second, ec);
}

void ShareGame::Share() {
    StartCoroutine(ShareRoutine());
}

Engine::Routine ShareGame::ShareRoutine() {
    co_await Engine::EndOfFrame{};
    const auto file = Engine::Resources::Find("images/ShareImage", {".png"});
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (!file || !Engine::PngImage::Read(*file, rgba, w, h, error)) {
        Engine::Log::Errorf("Share: the picture ShareImage cannot be read ({})", file ? error : "missing");
        co_return;
    }
    // A new name for each share, so that one still being read is never overwritten.
    static std::atomic<int> serial{0};
    const long long stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    const fs::path folder = Engine::ShareSheet::CacheFolder();
    std::error_code ec;
    // The error is not checked here, because a folder that could not be made shows up as a failed
    // write below.
    fs::create_directories(folder, ec);
    const fs::path out =
        folder / ("shared img " + std::to_string(stamp) + "-" + std::to_string(++serial) + ".png");
    if (!Engine::PngImage::Write(out, rgba.data(), w, h, 4, error)) {
        Engine::Log::Errorf("Share: cannot write {} ({})", out.string(), error);
        co_return;
    }
    // Set only after a successful write, so a failed share leaves the previous path in place.
    lastPicture = out;
    PruneOldPictures(folder, out);
    Engine::ShareSheet::Request request;
    request.file = out;
    request.subject = "Tamboro";
    request.text = InvitationText();
    request.onResult = [](const std::string& result, const std::string& app) {
        Engine::Log::Info("Share result: " + result + ", selected app: " + app);
    };
    Engine::ShareSheet::Show(request);
}

namespace GameCommon {

const bool GameNetwork::s_reset = Engine::ResetList::Add([] { isConnected = false; });

void GameNetwork::CheckInternet() {
    // A failed test leaves isConnected false, so the next call tries again.
    if (isConnected || checking) return;
    checkInternetConnection([](bool ok) { isConnected = ok; });
}

void GameNetwork::checkInternetConnection(std::function<void(bool)> action) {
    checking = true;
    Engine::Ref<GameNetwork> self(*this);
    Engine::WebOptions options{timeoutMs, timeoutMs, 64 * 1024};
    Engine::WebRequest::Get(linkTest, options, [self, action](Engine::WebResponse r) {
        // The component may be gone by now, so its flag is reached through the reference, while
        // action runs either way.
        if (GameNetwork* n = self.Get()) n->checking = false;
        if (!r.ok) Engine::Log::Infof("connectivity test failed: {}", r.error);
        if (action) action(r.ok);
    });
}

}  // namespace GameCommon

#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/routine.h"

// Recommends the game: the promotional picture goes into the cache folder under a name of its
// own for each share (a share sheet may still be reading the last one), and the desktop's share
// sheet puts the invitation on the clipboard and opens the picture's folder.
class ShareGame final : public Engine::Component {
public:
    static constexpr const char* kStoreUrl = "https://play.google.com/store/apps/details?id=com.tamboro.game";
    static std::string InvitationText();
    // Pictures of earlier shares kept in the cache folder, the newest first.
    static constexpr int kPicturesKept = 4;

    void Share();
    // The picture written by the last share.
    const std::filesystem::path& LastPicture() const { return lastPicture; }

private:
    Engine::Routine ShareRoutine();
    static void PruneOldPictures(const std::filesystem::path& folder, const std::filesystem::path& keep);
    std::filesystem::path lastPicture;
};

namespace GameCommon {

// Tests once whether the internet can be reached, and remembers a success for the run.
class GameNetwork final : public Engine::Component {
public:
    static inline bool isConnected = false;
    // The page the test asks for; a setting, so that tests and builds can point it elsewhere.
    std::string linkTest = "http://127.0.0.1:8089/generate_204";
    long timeoutMs = 5000;

    void CheckInternet();
    bool Checking() const { return checking; }

private:
    void checkInternetConnection(std::function<void(bool)> action);
    bool checking = false;
    static const bool s_reset;
};

}  // namespace GameCommon

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/clipboard.h"
#include "platform/backend/display.h"
#include "platform/core/log.h"
#include "platform/render/png_image.h"
#include "platform/sdk/share_sheet.h"
#include "platform/storage/data_paths.h"
#include "platform/storage/resources.h"
#include "services/share_game.h"
#include "support/world_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;

class ShareGameTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Resources::UseDefaultRoots();
        ASSERT_TRUE(Display::Open({DisplayMode::Headless, 90, 160}));
        ShareSheet::SetFolderOpener([this](const fs::path& folder) {
            opened.push_back(folder);
            return true;
        });
    }
    void TearDown() override {
        Display::Close();
        WorldTest::TearDown();
    }
    static bool ReadsAsPicture(const fs::path& file, int& w, int& h) {
        std::vector<uint8_t> rgba;
        std::string error;
        return PngImage::Read(file, rgba, w, h, error) && w > 0 && h > 0;
    }

    const fs::path cache = DataPaths::Dir() / "cache";
    std::vector<fs::path> opened;
};

// The invitation with the store address goes to the clipboard, the picture into the cache folder
// under a new name each time (the first one stays whole for whoever still reads it), the folder
// opens, and the result is logged.
TEST_F(ShareGameTest, EachShareWritesANewPictureAndPutsTheInvitationOnTheClipboard) {
    LogCapture log;
    auto& share = SceneObject::Create("ShareGame").AddComponent<ShareGame>();
    share.Share();
    EXPECT_TRUE(Clipboard::Text().empty()) << "the routine waits for the frame's end";
    Frames(2);
    const fs::path first = share.LastPicture();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.parent_path(), cache) << "the test's own data folder, not the player's cache";
    EXPECT_EQ(Clipboard::Text(), "The game is too interesting. Download and play: " + std::string(ShareGame::kStoreUrl));
    EXPECT_EQ(Clipboard::Text().rfind("https://", 0), std::string::npos) << "text first, then the address";
    EXPECT_NE(Clipboard::Text().find(" https://"), std::string::npos);
    ASSERT_EQ(opened, std::vector<fs::path>{cache});
    EXPECT_TRUE(log.Contains("Share result: Shared, selected app: file-manager"));

    int w = 0, h = 0;
    ASSERT_TRUE(ReadsAsPicture(first, w, h));
    const auto firstSize = fs::file_size(first);

    share.Share();
    Frames(2);
    const fs::path second = share.LastPicture();
    EXPECT_NE(second, first);
    int w2 = 0, h2 = 0;
    ASSERT_TRUE(ReadsAsPicture(second, w2, h2));
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
    EXPECT_EQ(fs::file_size(first), firstSize) << "the first picture is left as it was";
    EXPECT_EQ(opened.size(), 2u);

    // The folder does not fill up: only the newest pictures stay.
    for (int k = 0; k < 5; ++k) {
        share.Share();
        Frames(2);
    }
    int kept = 0;
    for (const auto& e : fs::directory_iterator(cache)) kept += e.path().extension() == ".png";
    EXPECT_EQ(kept, ShareGame::kPicturesKept);
    EXPECT_TRUE(fs::exists(share.LastPicture()));
    EXPECT_FALSE(fs::exists(first));
}

// Without a desktop (headless, no folder opener) the share still keeps the text and says it
// reached no app.
TEST_F(ShareGameTest, WithNoDesktopTheResultSaysNotShared) {
    ShareSheet::SetFolderOpener(nullptr);
    LogCapture log;
    auto& share = SceneObject::Create("ShareGame").AddComponent<ShareGame>();
    share.Share();
    Frames(2);
    EXPECT_EQ(Clipboard::Text(), ShareGame::InvitationText());
    EXPECT_TRUE(log.Contains("Share result: NotShared, selected app: "));
    EXPECT_TRUE(log.Contains("no desktop to open"));
}

}  // namespace

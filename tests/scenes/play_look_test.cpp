#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gameplay/auto_player.h"
#include "gameplay/play_fixture.h"
#include "platform/backend/display.h"
#include "platform/core/time.h"
#include "platform/storage/temp_dir.h"
#include "play_screen/ui_controller.h"

namespace {

// A moment in the middle of a round, drawn headless by the software renderer: the lane with
// tiles of the equipped skin coming down, the gun, the cross-hair and the HUD. TB_LOOK_DIR keeps
// the pictures for review.
class PlayLook : public PlayTest {
protected:
    bool WithAudio() const override { return false; }
    void SetUp() override {
        PlayTest::SetUp();
        RegisterPlayScene();
    }
    void TearDown() override {
        PlayTest::TearDown();
        Engine::Display::Close();
    }

    // Plays song id with the bot until `seconds` of game time, then keeps the frame.
    std::filesystem::path Shoot(const std::string& name, int id, PlayMode mode, double seconds) {
        Engine::Prefs::SetInt(SaveKeys::currentSong, id);
        AutoPlaySettings::Current().enabled = true;
        AutoPlaySettings::Current().mode = mode;
        UIController::Instance()->PlaySong();
        // Simulated without drawing up to the moment, then drawn for a few frames.
        while (Engine::Time::time() < seconds - 0.1) Frames(1);
        EXPECT_TRUE(Engine::Display::Open({Engine::DisplayMode::Headless, 1080, 1920}));
        Frames(6);
        const char* dir = std::getenv("TB_LOOK_DIR");
        const std::filesystem::path out = (dir ? std::filesystem::path(dir) : temp.Path()) / (name + ".png");
        EXPECT_TRUE(Engine::Display::SaveScreenshot(out));
        return out;
    }

    // Distinct colours in the frame and in its lower half (lane, tiles, gun), coarsely binned.
    static void Richness(int& whole, int& lower) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(Engine::Display::ReadPixels(rgba, w, h));
        std::set<uint32_t> all, bottom;
        for (int y = 0; y < h; y += 6)
            for (int x = 0; x < w; x += 6) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                const uint32_t c = (p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3);
                all.insert(c);
                if (y > h / 2) bottom.insert(c);
            }
        whole = static_cast<int>(all.size());
        lower = static_cast<int>(bottom.size());
    }

    Engine::Testing::TempDir temp{"look"};
};

TEST_F(PlayLook, AMomentMidRoundShowsTheLaneTilesGunAndCrossHair) {
    Shoot("mid_round_normal", 0, PlayMode::Normal, 24.0);
    int whole = 0, lower = 0;
    Richness(whole, lower);
    EXPECT_GT(whole, 400);
    EXPECT_GT(lower, 200);
}

TEST_F(PlayLook, AnotherSkinAndGunLateInAHardRound) {
    Engine::Prefs::SetInt(SaveKeys::currentTile, 3);
    Engine::Prefs::SetInt(SaveKeys::currentGun, 5);
    Shoot("late_round_hard", 8, PlayMode::Hard, 80.0);
    int whole = 0, lower = 0;
    Richness(whole, lower);
    EXPECT_GT(whole, 400);
}

}  // namespace

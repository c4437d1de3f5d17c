#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gameplay/auto_player.h"
#include "gameplay/change_tile.h"
#include "gameplay/play_fixture.h"
#include "platform/backend/display.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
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

// The skins' designs in play: equipped one after another during one round, so the tiles spawned
// after each change wear it. Each picture is kept; each must show the skin's own colour on the
// lane, not the starter skin's.
TEST_F(PlayLook, EveryDesignShowsOnTheLaneAtSpeed) {
    struct Skin {
        int id;
        const char* name;
        uint8_t r, g, b;  // its first variant's colour, as the tiles of a round's start wear it
    };
    const Skin skins[] = {{1, "stripes", 0xff, 0xb3, 0x47},
                          {2, "glass", 0x3d, 0xff, 0xc0},
                          {4, "crystal", 0xa8, 0xe6, 0xff},
                          {5, "neon", 0xb4, 0x4f, 0xff},
                          {6, "metal", 0x8a, 0x4b, 0x1d}};
    Engine::Prefs::SetInt(SaveKeys::currentSong, 0);
    AutoPlaySettings::Current().enabled = true;
    AutoPlaySettings::Current().mode = PlayMode::Normal;
    UIController::Instance()->PlaySong();
    // Tiles on the lane wearing skin id, in the play scene and the pools that outlive it.
    auto wearing = [](int id) {
        const std::string prefix = "tile" + std::to_string(id) + "_";
        int n = 0;
        for (Engine::Scene* scene :
             {&Engine::SceneManager::GetActiveScene(), &Engine::SceneManager::PersistentScene()})
            for (const auto& root : scene->roots()) {
                std::vector<ChangeTile*> tiles;
                root->GetComponentsInChildren<ChangeTile>(tiles);
                for (const ChangeTile* t : tiles)
                    if (t->meshRenderer && t->meshRenderer->gameObject().activeInHierarchy() &&
                        t->meshRenderer->material && t->meshRenderer->material->name.rfind(prefix, 0) == 0)
                        ++n;
            }
        return n;
    };
    while (Engine::Time::time() < 4.0) Frames(1);
    for (const Skin& skin : skins) {
        SCOPED_TRACE(skin.name);
        Engine::Prefs::SetInt(SaveKeys::currentTile, skin.id);
        // Tiles take the skin as they are laid out: wait for a lane of them, whatever the chart.
        const double give = Engine::Time::time() + 40.0;
        while (wearing(skin.id) < 4 && Engine::Time::time() < give) Frames(1);
        ASSERT_GE(wearing(skin.id), 4);
        // ...and for them to come down to the middle of the lane.
        const double until = Engine::Time::time() + 2.5;
        while (Engine::Time::time() < until) Frames(1);
        ASSERT_TRUE(Engine::Display::Open({Engine::DisplayMode::Headless, 540, 960}));
        Frames(2);
        const char* dir = std::getenv("TB_LOOK_DIR");
        EXPECT_TRUE(Engine::Display::SaveScreenshot((dir ? std::filesystem::path(dir) : temp.Path()) /
                                                    (std::string("skin_") + skin.name + ".png")));
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(Engine::Display::ReadPixels(rgba, w, h));
        // Pixels near the skin's colour (in hue and brightness) in the lane's middle band.
        int near = 0;
        for (int y = h * 3 / 10; y < h * 7 / 10; ++y)
            for (int x = w / 4; x < w * 3 / 4; ++x) {
                const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                const int d = std::abs(p[0] - skin.r) + std::abs(p[1] - skin.g) + std::abs(p[2] - skin.b);
                if (d < 120) ++near;
            }
        EXPECT_GT(near, 50);
        Engine::Display::Close();
    }
}

}  // namespace

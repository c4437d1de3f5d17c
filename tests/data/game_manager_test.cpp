/*
 * Checks what the game manager takes from the screen, the preference store and the song catalog,
 * and how its state behaves across scene changes. Boot follows the order of the intro: SaveData
 * fills the store first, the manager reads it on creation, and one frame then runs the start step.
 */
#include "data/game_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/launch_fixture.h"
#include "data/save_keys.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"

namespace {

using Engine::Prefs;

class GameManagerTest : public LaunchTest {
protected:
    // The intro: SaveData first, then the manager, then its start step.
    GameManager& Boot(int w, int h) {
        Launch(w, h);
        auto& gm = Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
        Frames(1);
        return gm;
    }
};

TEST_F(GameManagerTest, LaneHalfWidthFollowsTheScreenShape) {
    struct Case {
        int w, h;
        float travelDistance;
    };
    // The numbers fit 0.5 times the square of the screen's width-to-height ratio over 9:16, capped
    // at 0.65. For 720x1600 the ratio is 0.45, and 0.45 / 0.5625 = 0.8, so 0.5 × 0.64 = 0.32. For
    // 1536x2048 the product is about 0.889 and the cap applies.
    const std::vector<Case> cases = {
        {1080, 1920, 0.5f},
        {1080, 2340, 0.3366f},
        {1536, 2048, 0.65f},  // clamped
        {1440, 2240, 0.65f},  // just wider than 9:14
        {720, 1600, 0.32f},   // 9:20
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const GameManager& gm = Boot(c.w, c.h);
        EXPECT_NEAR(gm.travelDistance, c.travelDistance, 5e-5f);
        EXPECT_FLOAT_EQ(gm.width, static_cast<float>(c.w));
    }
}

TEST_F(GameManagerTest, ReadsTheStoredValuesWhenCreated) {
    // This first launch uses up the first-run defaults. Without it, the SaveData made inside Boot
    // would see a fresh store and write its own sensitivity over the 3.5.
    Launch();
    Prefs::SetInt("CurrentSong", 6);
    Prefs::SetFloat("Sensitive", 3.5f);
    Prefs::SetFloat("MusicAdjustment", -0.12f);
    GameManager& gm = Boot(1080, 2340);
    EXPECT_EQ(gm.songInfo, &SongData::Instance().songInfos[6]);
    EXPECT_FLOAT_EQ(gm.sensitive, 3.5f);
    EXPECT_FLOAT_EQ(gm.musicAdjustment, -0.12f);
    EXPECT_EQ(gm.gameState, GameState::None);
    EXPECT_FALSE(gm.isOpen);
    EXPECT_FALSE(gm.isTest);
    EXPECT_FALSE(gm.isBuildTest);
}

TEST_F(GameManagerTest, FirstLaunchValuesAreSeenBecauseSaveDataComesFirst) {
    const GameManager& gm = Boot(1200, 1920);
    EXPECT_NEAR(gm.sensitive, 2.5926f, 5e-5f);
    EXPECT_EQ(gm.songInfo, &SongData::Instance().songInfos[0]);
}

TEST_F(GameManagerTest, StoredSongOutsideTheCatalogGivesSongZero) {
    Launch();
    Relaunch();  // no SaveData this time to mend the store first
    // The catalog has 12 songs with ids 0 to 11, so 12 is the first id past the end.
    Prefs::SetInt("CurrentSong", 12);
    Engine::LogCapture log;
    auto& gm = Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
    EXPECT_EQ(gm.songInfo, &SongData::Instance().songInfos[0]);
    EXPECT_TRUE(log.Contains("stored CurrentSong 12 lies outside the song catalog"));
}

TEST_F(GameManagerTest, StateSettersAndSceneChanges) {
    Engine::SceneManager::Register(1, {"Menu", [] {}, {}});
    Engine::SceneManager::Register(2, {"Play", [] {
                                          // A play scene may hold its own copy; it removes itself.
                                          Engine::SceneObject::Create("GameManager").AddComponent<GameManager>();
                                      }, {}});
    GameManager& gm = Boot(1080, 2340);
    gm.isOpen = true;
    gm.SetStateReadyPlay();
    EXPECT_EQ(gm.gameState, GameState::ReadyPlay);
    gm.SetStatePlaying();
    // The manager has to outlive the scene change, since gm is used after it. The copy made by the
    // play scene must leave Instance pointing at the first manager, with its state and lane width
    // unchanged.
    Engine::SceneManager::LoadScene(2);
    Frames(1);
    ASSERT_EQ(GameManager::Instance(), &gm);
    EXPECT_EQ(gm.gameState, GameState::Playing);
    EXPECT_TRUE(gm.isOpen);  // the start step ran once, not again for the copy
    EXPECT_NEAR(gm.travelDistance, 0.3366f, 5e-5f);
    gm.SetStateWin();
    EXPECT_EQ(gm.gameState, GameState::Win);
    gm.SetStateLose();
    EXPECT_EQ(gm.gameState, GameState::Lose);
    Engine::SceneManager::LoadScene(1);
    gm.SetStateNone();
    EXPECT_EQ(gm.gameState, GameState::None);
}

}  // namespace

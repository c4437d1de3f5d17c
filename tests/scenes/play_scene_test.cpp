#include "scenes/play_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "ads/corvo_advertisement.h"
#include "data/song_data.h"
#include "gameplay/ball.h"
#include "gameplay/check_box.h"
#include "gameplay/game_controller.h"
#include "gameplay/input_handler.h"
#include "gameplay/play_fixture.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/input/touch_script.h"
#include "platform/physics/collider.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "play_screen/play_ui_controller.h"
#include "play_screen/ui_controller.h"
#include "scenes/play_layers.h"
#include "scenes/play_values.h"

namespace {

using GameCommon::GameAdvertisment::BannerPosition;
using GameCommon::GameAdvertisment::CorvoAdvertisement;
using Observer::EventID;

// The whole play scene with its HUD, driven through its buttons.
class PlaySceneTest : public PlayTest {
protected:
    bool WithAudio() const override { return false; }

    void Open(int song = 0) {
        s = OpenPlay(song);
        ASSERT_NE(s.playUI, nullptr);
        ui = UIController::Instance();
    }
    Engine::SceneObject* Hud(const std::string& path) const { return s.hudCanvas->Find(path); }
    Engine::SceneObject* Outcome(const std::string& path) const {
        return ui->gameObject().Find("OutcomeCanvas/" + path);
    }
    // A finger's tap on the middle of the button.
    static void Press(Engine::SceneObject* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->activeInHierarchy()) << button->Path();
        Engine::UiSystem::RefreshLayout();
        Engine::TouchScript::Tap(Engine::RectTransform::Of(*button).GetScreenRect().center());
        Frames(3);
    }
    void StartRound(const char* mode) {
        Press(Hud(std::string("HudCanvas/ModePanel/Modes/") + mode));
        Press(Hud("HudCanvas/ModePanel/Start"));
        Press(Hud("HudCanvas/Play"));
    }

    PlaySceneObjects s;
    UIController* ui = nullptr;
};

TEST_F(PlaySceneTest, TheChartPlayerIsWiredToTheHudTheLaneAndTheBanner) {
    Open();
    EXPECT_EQ(s.gameController->playUI.Get(), s.playUI);
    EXPECT_EQ(s.playUI->gameController.Get(), s.gameController);
    EXPECT_EQ(ui->gameController.Get(), s.gameController);
    EXPECT_EQ(s.gameController->fallingNote.Get(), s.fallingNote);
    EXPECT_EQ(s.fallingNote->transform().position(), Engine::Vector3{});
    EXPECT_EQ(s.gameController->startPos, PlayValues::startPos);
    EXPECT_EQ(s.checkBox->crossHair->transform().position().x, 0.f);
    // The HUD selected normal mode in its start step, after the chart player's.
    EXPECT_FLOAT_EQ(s.gameController->speed, PlayValues::baseSpeed);
    EXPECT_EQ(s.gameController->MaxLife(), 3);

    EXPECT_EQ(CorvoAdvertisement::Calls().showBanner, 1);
    EXPECT_EQ(CorvoAdvertisement::Calls().lastBannerPosition, BannerPosition::BottomCenter);
    EXPECT_TRUE(CorvoAdvertisement::Calls().bannerVisible);
    StartRound("Hard");
    EXPECT_FALSE(CorvoAdvertisement::Calls().bannerVisible);
    EXPECT_FLOAT_EQ(s.gameController->speed, 1.5f * PlayValues::baseSpeed);
    EXPECT_EQ(Manager().gameState, GameState::Playing);
    const int hides = CorvoAdvertisement::Calls().hideBanner;
    Engine::SceneManager::Register(1, {"Menu", [] {}, {}});
    Engine::SceneManager::LoadScene(1);
    EXPECT_EQ(CorvoAdvertisement::Calls().hideBanner, hides + 1);
}

TEST_F(PlaySceneTest, TheCheckBoxSpansTheLaneAtTheHitLine) {
    Open();
    const auto* volume = s.checkBox->GetComponent<Engine::Collider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
    EXPECT_EQ(volume->triggerMask, PlayLayers::all);
    const Engine::Collider::Box box = volume->WorldBox();
    EXPECT_NEAR(box.max.y, PlayValues::kHitHalf, 1e-6f);
    EXPECT_LE(box.min.x, -1.f);
    EXPECT_GE(box.max.x, 1.f);
    // A tile's front edge meets it exactly when the tile stands startPos above the line.
    EXPECT_FLOAT_EQ(PlayValues::startPos, PlayValues::kHitHalf + PlayValues::kTileHalf);
}

TEST_F(PlaySceneTest, AContinueCentresTheAimAndTheTilesAndWaitsForTheHand) {
    Open();
    StartRound("Normal");
    Engine::SceneObject* lane = s.fallingNote;
    bool offCentre = false;
    for (const auto& tile : lane->children()) offCentre |= tile->transform().localPosition.x != 0.f;
    ASSERT_TRUE(offCentre);
    s.inputHandler->offsetX = 0.3f;
    for (int k = 0; k < 3; ++k) {
        Post(EventID::OnPlayerMiss);
        RunFor(1.1);
    }
    ASSERT_TRUE(Outcome("ContinuePanel")->activeInHierarchy());
    EXPECT_EQ(s.gameController->speed, 0.f);
    EXPECT_EQ(Manager().gameState, GameState::Playing);

    Press(Outcome("ContinuePanel/Card/Revive"));
    Frames(2);
    EXPECT_FALSE(Outcome("ContinuePanel")->activeInHierarchy());
    EXPECT_EQ(s.gameController->CurrentLife(), 1);
    EXPECT_EQ(s.inputHandler->offsetX, 0.f);
    EXPECT_EQ(s.ball->transform().position().x, 0.f);
    for (const auto& tile : lane->children()) EXPECT_EQ(tile->transform().localPosition.x, 0.f) << tile->name;
    const float halted = lane->transform().position().y;
    RunFor(1.0);
    EXPECT_EQ(lane->transform().position().y, halted);

    Press(Hud("HudCanvas/Hand"));
    RunFor(0.5);
    EXPECT_LT(lane->transform().position().y, halted);
}

TEST_F(PlaySceneTest, ARoundStoresItsScoreAsTheBestOnlyWhenItBeatsTheStoredOne) {
    // (stored best, stored stars, round score): won or lost, a better score is stored with the
    // round's stars, even when they are fewer; an equal or lower score stores nothing.
    struct Case {
        int best, bestStars, shots;
        bool stored;
    } cases[] = {{0, 0, 5, true}, {400, 3, 5, true}, {500, 2, 5, false}, {900, 1, 5, false}};
    for (const Case& c : cases) {
        for (bool win : {false, true}) {
            TearDown();
            SetUp();
            const std::string scoreKey = SaveKeys::Item(SaveKeys::songEndlessScore, 3);
            const std::string starKey = SaveKeys::Item(SaveKeys::songEndlessStar, 3);
            SongInfo& song = *SongData::Instance().Find(3);
            song.endlessScore = c.best;
            song.endlessStar = c.bestStars;
            Open(3);
            StartRound("Endless");
            for (int k = 0; k < c.shots; ++k) Post(EventID::OnPlayerShoot, 0);
            ASSERT_EQ(s.playUI->currentScore(), 100 * c.shots);
            if (win)
                Post(EventID::OnPlayerWin);
            else {
                ui->ShowContinue();
                ui->NoThanks();
            }
            SCOPED_TRACE(std::string(win ? "won" : "lost") + " over a best of " + std::to_string(c.best));
            EXPECT_FALSE(s.gameController->isPlaying);
            EXPECT_EQ(song.endlessScore, c.stored ? 100 * c.shots : c.best);
            EXPECT_EQ(song.endlessStar, c.stored ? s.playUI->currentStar() : c.bestStars);
            EXPECT_EQ(Engine::Prefs::HasKey(scoreKey), c.stored);
            if (c.stored) {
                EXPECT_EQ(Engine::Prefs::GetInt(scoreKey), 100 * c.shots);
                EXPECT_EQ(Engine::Prefs::GetInt(starKey), s.playUI->currentStar());
            }
            EXPECT_EQ(song.normalScore, 0);
            EXPECT_EQ(song.hardScore, 0);
        }
    }
}

}  // namespace

// The default camera over the lane: two tiles the hardest charts place 0.15 s apart stay apart
// on screen, near the hit line and far up the lane, and tiles 0.3 s apart leave a clear gap
// between their pools of light as well. Hard mode plays the same lane faster, so the picture is
// the same in every mode.
TEST_F(PlaySceneTest, TilesAShortGapApartNeverTouchOnScreen) {
    Open();
    ASSERT_NE(s.camera, nullptr);
    auto screenY = [&](float laneY) {
        Engine::Vector2 p;
        EXPECT_TRUE(s.camera->WorldToScreenPoint({0.f, laneY, 0.f}, p));
        return p.y;
    };
    const float lead = PlayValues::startPos;
    for (float ahead : {0.f, 1.f, 3.f}) {
        SCOPED_TRACE(ahead);
        const float near = lead + PlayValues::baseSpeed * ahead;
        for (const auto& [gap, half] : {std::pair{0.15f, PlayValues::kTileDepth * 0.5f},
                                        std::pair{0.3f, PlayValues::kTileGlowDepth * 0.5f}}) {
            const float far = near + PlayValues::baseSpeed * gap;
            // Screen y grows downwards: the near tile's far edge sits below the far tile's near edge.
            const float clear = screenY(near + half) - screenY(far - half);
            EXPECT_GT(clear, 4.f) << "gap " << gap << " s";
        }
    }
}

/*
 * Checks opening the sensitivity panel from the HUD in two states, with a round running and with
 * one ready but not yet playing. The fixture builds the settings screen, gives it a frame, then
 * enters the play scene, so the HUD button and the panel exist together. In the running case
 * control goes from the button to the panel, then to the pause panel beneath, and the round stays
 * halted until Resume.
 */
#include <gtest/gtest.h>

#include "data/game_manager.h"
#include "gameplay/round_model.h"
#include "menus/settings.h"
#include "play_screen/round_fixture.h"
#include "platform/ui/slider.h"
#include "scenes/settings_layout.h"

namespace {

class HudSensitivityTest : public RoundTest {
protected:
    void SetUp() override {
        RoundTest::SetUp();
        settings = &BuildSettings();
        Step(1);
        EnterPlayScene();
    }
    Engine::SceneObject* Panel(const std::string& path) const {
        return settings->gameObject().Find("SettingsCanvas/SensitivePanel/" + path);
    }
    Settings* settings = nullptr;
};

TEST_F(HudSensitivityTest, TheHudButtonPausesARunningRoundUnderTheSamePanel) {
    StartRound();
    StepSeconds(1.0);
    ASSERT_EQ(GameManager::Instance()->gameState, GameState::Playing);
    Press(Hud("HudCanvas/PlayPanel/Sensitive"));
    EXPECT_TRUE(Shown(settings->sensitivePanel.Get()));
    EXPECT_TRUE(Shown(ui->pausePanel.Get())) << "the round waits under the panel";
    EXPECT_EQ(gc->Round().HaltReason(), RoundModel::Halt::Paused);
    Press(Panel("Card/High"));
    // The label shows 3 straight after High is pressed; the manager's value and the saved
    // preference are compared once Close has been pressed.
    EXPECT_EQ(settings->sensitiveText->text, "3");
    Press(Panel("Card/Close"));
    EXPECT_FALSE(Shown(settings->sensitivePanel.Get()));
    EXPECT_FLOAT_EQ(GameManager::Instance()->sensitive, 3.f);
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat(SaveKeys::sensitive), 3.f);
    // Back on the pause panel, from which the round resumes.
    ASSERT_TRUE(Shown(ui->pausePanel.Get()));
    Press(Ui("PausePanel/Card/Resume"));
    EXPECT_FALSE(gc->Round().IsHalted());
}

TEST_F(HudSensitivityTest, BeforeTheRoundStartsThePanelOpensWithoutAPause) {
    StartRound();
    // Ready to play: the play button waits, nothing runs yet.
    ui->PressSensitive();
    EXPECT_TRUE(Shown(settings->sensitivePanel.Get()));
    EXPECT_FALSE(Shown(ui->pausePanel.Get()));
}

}  // namespace

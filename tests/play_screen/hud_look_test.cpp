#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "data/access.h"
#include "platform/backend/display.h"
#include "platform/storage/resources.h"
#include "platform/ui/ui_pixels.h"
#include "play_screen/outcome_summary.h"
#include "play_screen/round_fixture.h"
#include "support/text_fit.h"
#include "support/dialog_probe.h"

namespace {

using Observer::EventID;

// Draws the play screen's panels headless over the generated content and keeps the pictures
// (TB_LOOK_DIR, else a temp folder) so the look can be reviewed; each check makes sure the frame
// is the rich picture it should be and that its key element landed where the layout puts it.
// The rounds run without a display; one is opened for each picture only.
class HudLookTest : public RoundTest {
protected:
    void PrepareResources() override { Engine::Resources::UseDefaultRoots(); }

    // Draws one frame of the current state, saves it and returns its pixels.
    FramePixels Shot(const std::string& name) {
        FramePixels f;
        EXPECT_TRUE(Engine::Display::Open({Engine::DisplayMode::Headless, 1080, 1920}));
        Step(1);
        const char* dir = std::getenv("TB_LOOK_DIR");
        const std::filesystem::path out =
            std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) /
            (name + ".png");
        EXPECT_TRUE(Engine::Display::SaveScreenshot(out)) << out;
        EXPECT_TRUE(f.Read());
        Engine::Display::Close();
        return f;
    }
    static size_t Colours(const FramePixels& f) {
        std::set<uint32_t> colours;
        for (int y = 0; y < f.height; y += 6)
            for (int x = 0; x < f.width; x += 6) {
                const uint8_t* p = f.At(x, y);
                colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        return colours.size();
    }
    // The centre of an object on the picture (y down).
    static Engine::Vector2 Where(Engine::SceneObject* obj, const FramePixels& f) {
        const Engine::Rect r = Engine::RectTransform::Of(*obj).GetScreenRect();
        return {r.center().x, static_cast<float>(f.height) - r.center().y};
    }
};

TEST_F(HudLookTest, ModePanel) {
    EnterPlayScene();
    Step(4);
    const FramePixels f = Shot("hud_mode_panel");
    EXPECT_GT(Colours(f), 200u);
    const Engine::Vector2 start = Where(Hud("HudCanvas/ModePanel/Start"), f);
    EXPECT_GT(f.Brightness(static_cast<int>(start.x) - 150, static_cast<int>(start.y)), 120)
        << "the start pill is lit";

    Press(Hud("HudCanvas/ModePanel/Start"));
    const FramePixels ready = Shot("hud_ready");
    const Engine::Vector2 play = Where(hud->playBtn.Get(), ready);
    EXPECT_GT(ready.Brightness(static_cast<int>(play.x) - 120, static_cast<int>(play.y)), 120)
        << "the play disc";
}

TEST_F(HudLookTest, MidRound) {
    EnterPlayScene();
    StartRound();
    gc->Round().Begin(120.f);
    hud->AfterStart(3, 120.f);
    gc->speed = 0.f;
    gc->fallingNote->transform().localPosition.y = -52.f;
    for (int i = 0; i < 11; ++i) Post(EventID::OnPlayerShoot, i % 3 == 2 ? 1 : 0);
    for (int i = 0; i < 140; ++i) Post(EventID::OnPlayerShoot, 0);
    Post(EventID::OnPlayerMiss);
    StepSeconds(1.1);
    for (int i = 0; i < 24; ++i) Post(EventID::OnPlayerShoot, 0);
    StepSeconds(0.6);
    Post(EventID::OnPlayerShoot, 0);
    Step(6);
    const FramePixels f = Shot("hud_mid_round");
    EXPECT_GT(Colours(f), 250u);
    const Engine::Vector2 score = Where(hud->currentScoreText->gameObject().parent()->Find("Score"), f);
    int x0, y0, x1, y1;
    EXPECT_TRUE(f.LitBox(240, x0, y0, x1, y1));
    EXPECT_GT(f.Brightness(static_cast<int>(score.x), static_cast<int>(score.y)), 0);
}

TEST_F(HudLookTest, ContinuePanel) {
    EnterPlayScene();
    StartRound();
    for (int i = 0; i < 6; ++i) Post(EventID::OnPlayerShoot, 0);
    for (int i = 0; i < 3; ++i) {
        Post(EventID::OnPlayerMiss);
        StepSeconds(1.1);
    }
    StepSeconds(1.3);  // 2.6 s into the offer: no thanks is up, the ring is half gone
    const FramePixels f = Shot("hud_continue_panel");
    EXPECT_GT(Colours(f), 150u);
    EXPECT_TRUE(Shown(ui->noThanksBtn.Get()));
    EXPECT_EQ(TextOf(ui->countDownText), "2");
    const Engine::Vector2 ring = Where(ui->countDownImage->gameObject().parent(), f);
    // The ring runs clockwise from the top: at about half time its right half is still lit, its
    // left half gone.
    EXPECT_GT(f.Brightness(static_cast<int>(ring.x) + 175, static_cast<int>(ring.y)), 100);
    EXPECT_LT(f.Brightness(static_cast<int>(ring.x) - 175, static_cast<int>(ring.y)), 60);

    Press(Ui("ContinuePanel/Card/Revive"));
    const FramePixels hand = Shot("hud_hand_button");
    const Engine::Vector2 at = Where(hud->handButton.Get(), hand);
    EXPECT_GT(hand.Brightness(static_cast<int>(at.x) - 150, static_cast<int>(at.y)), 100);
}

// A played round on the win panel: the stars fill one by one, the counts and the aim picture
// tell the round (this player aims left of the tiles), and two real song entries follow.
TEST_F(HudLookTest, WinPanelTellsTheRound) {
    EnterPlayScene();
    StartRound();
    RoundModel& round = gc->Round();
    round.Begin(120.f);
    for (int i = 0; i < 40; ++i) Post(EventID::OnPlayerShoot, i % 5 == 0 ? 1 : i % 7 == 0 ? 2 : 0);
    // Tiles met the cross-hair mostly on its right: the player aims to their left.
    for (int i = 0; i < 40; ++i) round.RecordAim(0.05f + 0.5f * static_cast<float>(i % 9) / 9.f);
    for (int i = 0; i < 3; ++i) round.RecordAim(1.5f);
    for (int i = 0; i < 3; ++i) round.RecordMiss();
    round.Progress(120.f);
    for (int i = 0; i < 5; ++i) Post(EventID::OnPlayerHitCoin, true);
    Post(EventID::OnPlayerWin);
    OutcomeSummary& summary = *ui->winSummary;
    StepSeconds(0.95);  // the first star has filled, the second is on its way
    EXPECT_EQ(summary.StarsShown(), 1);
    const FramePixels mid = Shot("hud_win_stars_filling");
    const Engine::Vector2 star0 = Where(summary.starFill[0].Get(), mid);
    const Engine::Vector2 star2 = Where(summary.starFill[2]->parent(), mid);
    const uint8_t* gold = mid.At(static_cast<int>(star0.x), static_cast<int>(star0.y));
    EXPECT_GT(gold[0], 200);
    EXPECT_GT(gold[1], 150);
    EXPECT_LT(gold[2], 120) << "the first star is gold";
    EXPECT_LT(mid.Brightness(static_cast<int>(star2.x), static_cast<int>(star2.y)), 90) << "the third is empty";

    StepSeconds(1.2);
    EXPECT_EQ(summary.StarsShown(), 3);
    const FramePixels f = Shot("hud_win_panel");
    EXPECT_GT(Colours(f), 200u);
    EXPECT_EQ(TextOf(ui->winScoreText), std::to_string(round.Score()));
    EXPECT_EQ(TextOf(summary.countText[0]), std::to_string(round.Count(RoundModel::Perfect)));
    EXPECT_EQ(TextOf(summary.countText[3]), "3");
    EXPECT_TRUE(Shown(summary.newBest.Get()));
    // The aim picture: the right half's bars stand taller than the left half's, the right edge
    // (misses) is red and lit.
    float left = 0.f, right = 0.f;
    const int bins = RoundModel::kAimBins;
    for (int b = 1; b < bins - 1; ++b) {
        const float height = summary.aimBar[static_cast<size_t>(b)]->rectTransform().sizeDelta.y;
        (b < bins / 2 ? left : right) += height;
    }
    EXPECT_GT(right, left * 4.f);
    const Engine::Vector2 miss = Where(&summary.aimBar[bins - 1]->gameObject(), f);
    const uint8_t* red = f.At(static_cast<int>(miss.x), static_cast<int>(miss.y));
    EXPECT_GT(red[0], 180);
    EXPECT_LT(red[1], 120);
    // The suggestions are whole song entries on the screen, side by side with nothing cut off.
    for (Song* entry : {ui->winSong1.Get(), ui->winSong2.Get()}) {
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->songInfo, nullptr);
        const Engine::Rect r = Engine::RectTransform::Of(entry->gameObject()).GetScreenRect();
        EXPECT_GE(r.xMin(), 0.f);
        EXPECT_LE(r.xMax(), 1080.f);
        EXPECT_GE(r.yMin(), 0.f);
        EXPECT_TRUE(Shown(entry->buyByCoin.Get()) || Shown(entry->playButton.Get()));
        EXPECT_EQ(TextOf(entry->nameText), entry->songInfo->songName);
    }
}

TEST_F(HudLookTest, PauseLoseAndNotice) {
    EnterPlayScene();
    StartRound();
    Press(Hud("HudCanvas/PlayPanel/Pause"));
    Shot("hud_pause_panel");
    Press(Ui("PausePanel/Card/Resume"));
    Post(EventID::OnPlayerHitCoin, true);
    Post(EventID::OnPlayerHitCoin, false);
    ui->ShowContinue();
    ui->NoThanks();
    StepSeconds(0.1);
    Shot("hud_lose_panel");
    Press(ui->loseTrippleBtn.Get());
    StepSeconds(0.5);
    const FramePixels f = Shot("hud_lose_notice");
    EXPECT_GT(Colours(f), 150u);
    EXPECT_EQ(DialogProbe::Count("PanelNotice"), 1);
}


// At the largest text size every HUD and outcome label still fits its rectangle and its button:
// the mode panel, a round, the pause, continue, win and lose panels.
TEST_F(HudLookTest, AtTextSize150EveryLabelFits) {
    Access::SetTextPercent(150);
    const auto check = [this](const std::string& name) {
        Shot("text150_" + name);
        for (const std::string& why : TextsOutOfBounds()) ADD_FAILURE() << name << ": " << why;
    };
    EnterPlayScene();
    Step(4);
    check("mode_panel");
    StartRound();
    RoundModel& round = gc->Round();
    round.Begin(120.f);
    hud->AfterStart(3, 120.f);
    gc->speed = 0.f;
    gc->fallingNote->transform().localPosition.y = -52.f;
    for (int i = 0; i < 30; ++i) Post(EventID::OnPlayerShoot, i % 4 == 3 ? 1 : 0);
    StepSeconds(0.2);
    check("round");
    Press(Hud("HudCanvas/PlayPanel/Pause"));
    check("pause_panel");
    Press(Ui("PausePanel/Card/Resume"));
    StepSeconds(0.1);
    ui->ShowContinue();
    StepSeconds(2.6);
    check("continue_panel");
    ui->NoThanks();
    StepSeconds(0.3);
    check("lose_panel");
}

TEST_F(HudLookTest, AtTextSize150TheWinPanelFits) {
    Access::SetTextPercent(150);
    EnterPlayScene();
    StartRound();
    RoundModel& round = gc->Round();
    round.Begin(120.f);
    for (int i = 0; i < 40; ++i) Post(EventID::OnPlayerShoot, i % 5 == 0 ? 1 : i % 7 == 0 ? 2 : 0);
    for (int i = 0; i < 40; ++i) round.RecordAim(0.05f + 0.5f * static_cast<float>(i % 9) / 9.f);
    round.Progress(120.f);
    Post(EventID::OnPlayerWin);
    StepSeconds(2.4);
    Shot("text150_win_panel");
    for (const std::string& why : TextsOutOfBounds()) ADD_FAILURE() << "win panel: " << why;
}

}  // namespace

/*
 * Drives the music calibration panel through its buttons, its falling-tile test and its tap-along
 * assist, and checks which offsets are shown and which are stored. Time advances in fixed frames,
 * and taps are injected with their own timestamps, so expected delays can be held to one frame. An
 * offset lives in the panel until OK copies it to the manager and the preferences; one test then
 * plays a round with it to compare the two delays. Further cases read drawn pixels, or call the
 * tap evaluation and the clamping of stored offsets directly, without the panel.
 */
#include "play_screen/music_adjustment.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "gameplay/play_fixture.h"
#include "platform/backend/display.h"
#include "platform/storage/resources.h"
#include "platform/ui/ui_pixels.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "scenes/play_scene.h"

namespace {

using Observer::EventID;
// A power of two, so 1/64 s (0.015625) is exact in binary and adding frames brings in no drift of
// its own. It is also the tolerance of the delay checks.
constexpr double kDt = 1.0 / 64.0;

class MusicAdjustmentTest : public PlayTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use ui and its
    // panel without checking them again.
    void SetUp() override {
        PlayTest::SetUp();
        ui = UIController::Instance();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(ui->musicAdjustmentPanel);
    }
    // Opens the panel as its button does and lets one frame pass before the component is used. The
    // null check is an EXPECT because ASSERT returns without a value and so can't be used in a
    // function that returns one.
    MusicAdjustment& Open() {
        ui->PressMusicAdjustment();
        Frames(1, kDt);
        MusicAdjustment* adjust = ui->musicAdjustmentPanel->GetComponent<MusicAdjustment>();
        EXPECT_NE(adjust, nullptr);
        return *adjust;
    }
    std::string Shown(const MusicAdjustment& a) const { return a.startPosText ? a.startPosText->text : "<none>"; }
    // Counts the tiles still active. Empty handles and inactive tiles are skipped, so the count
    // falls as tiles leave the lane.
    int TilesOnLane(const MusicAdjustment& a) const {
        int n = 0;
        for (const auto& t : a.note)
            if (t && t->activeInHierarchy()) ++n;
        return n;
    }
    // Taps (touches, and Space) at these times after the assist's start, each pushed with its own
    // timestamp once its moment has come, in frames of kDt: the frame that delivers a tap is up
    // to a frame later.
    void TapAt(MusicAdjustment& a, const std::vector<double>& at) {
        // The times in the list are relative to this start and must ascend: the inner loop stops
        // at the first tap whose moment has not come, which would hold back any earlier one behind
        // it. The outer loop gives up after 14 s if the assist never ends.
        const double start = a.TapStartTime();
        size_t next = 0;
        for (int frame = 0; frame < 64 * 14 && a.IsTapping(); ++frame) {
            const double now = Engine::Time::unscaledTime();
            while (next < at.size() && start + at[next] <= now) {
                // Every third tap is a press of Space, timed by its key event.
                if (next % 3 == 2) {
                    Engine::Input::PushSpacePress(start + at[next]);
                    ++next;
                    continue;
                }
                const Engine::Vector2 p{540.f, 900.f};
                // Both ends of the touch are pushed at once, but the lift is stamped 50 ms after
                // the landing. The stamps come from the list and not from the current frame, so
                // late delivery does not shift the tap.
                Engine::Input::PushPointer(Engine::TouchSource::Script, 7, Engine::TouchPhase::Began, p,
                                           start + at[next]);
                Engine::Input::PushPointer(Engine::TouchSource::Script, 7, Engine::TouchPhase::Ended, p,
                                           start + at[next] + 0.05);
                ++next;
            }
            Frames(1, kDt);
        }
    }
    // Makes n tap times, each on a beat plus a constant lateness and optional jitter. Counting
    // starts at 1, so the beat at beatFirst itself gets no tap. The fixed seed repeats the jitter
    // from run to run, though normal_distribution may give other values with another standard
    // library.
    std::vector<double> Beats(const MusicAdjustment& a, int n, double late, double spread, unsigned seed = 3) {
        std::mt19937 rng(seed);
        std::normal_distribution<double> jitter(0.0, spread);
        std::vector<double> at;
        for (int k = 1; k <= n; ++k) at.push_back(a.beatFirst + k * a.beatPeriod + late + (spread > 0 ? jitter(rng) : 0.0));
        return at;
    }
    UIController* ui = nullptr;
};

TEST_F(MusicAdjustmentTest, StepsOfFiveHundredthsRoundHalfToEvenShowShortestAndStopAtTheRange) {
    // The last case shows the rounding: 0.125 is 12.5 hundredths, a tie that goes to the even 12
    // and so gives 0.12. The cases that start at 0.5 and -0.5 show that a step past the range
    // stays at its end.
    const struct {
        float from, delta, to;
        const char* shown;
    } cases[] = {{0.f, 0.05f, 0.05f, "0.05"},    {0.f, -0.05f, -0.05f, "-0.05"}, {0.45f, 0.05f, 0.5f, "0.5"},
                 {0.5f, 0.05f, 0.5f, "0.5"},     {-0.5f, -0.05f, -0.5f, "-0.5"}, {0.1f, -0.05f, 0.05f, "0.05"},
                 {0.05f, -0.05f, 0.f, "0"},       {0.125f, 0.f, 0.12f, "0.12"}};
    for (const auto& c : cases) {
        const float v = MusicAdjustment::Step(c.from, c.delta);
        EXPECT_FLOAT_EQ(v, c.to) << c.from << " + " << c.delta;
        EXPECT_EQ(MusicAdjustment::FormatOffset(v), c.shown) << c.from << " + " << c.delta;
    }
    MusicAdjustment& a = Open();
    // Ten steps of 0.05 down from 0 reach exactly the lower end, -0.5. The eight frames between
    // presses are 0.125 s.
    for (int i = 0; i < 10; ++i) {
        a.Minus();
        Frames(8, kDt);  // presses a human could make, not one bouncing press
    }
    EXPECT_FLOAT_EQ(a.startPos, -0.5f);
    EXPECT_EQ(Shown(a), "-0.5");
    a.Minus();
    a.Minus();  // the same frame: one bouncing press (and the floor anyway)
    EXPECT_FLOAT_EQ(a.startPos, -0.5f);
}

TEST_F(MusicAdjustmentTest, ATestDropsEachTileOnceIgnoresPlusAndOKStoresWhileReopeningShowsTheSavedOffset) {
    MusicAdjustment& a = Open();
    a.Plus();
    Frames(8, kDt);
    a.StartTest();
    a.StartTest();  // a double tap prepares once
    EXPECT_EQ(TilesOnLane(a), 8);
    a.PlayTest();
    a.PlayTest();
    ASSERT_TRUE(a.isStarting);
    int hits = 0;
    int lastTiles = TilesOnLane(a);
    // Each frame adds the number of tiles that went inactive since the frame before, so the sum
    // reaches 8 when the lane has emptied. The limit of 10 s keeps a test that never finishes from
    // hanging the run.
    for (int f = 0; f < 64 * 10 && a.isStarting; ++f) {
        Frames(1, kDt);
        const int tiles = TilesOnLane(a);
        hits += lastTiles - tiles;
        lastTiles = tiles;
        if (f == 8) {
            a.Plus();
            EXPECT_FLOAT_EQ(a.startPos, 0.05f) << "nothing while the test runs";
        }
    }
    EXPECT_FALSE(a.isStarting);
    EXPECT_EQ(hits, 8) << "each tile hits the line once";
    EXPECT_TRUE(a.startBtn->activeSelf());
    EXPECT_FALSE(a.playBtn->activeSelf());

    // This raises the panel's offset from 0.05 to 0.10, so the stored 0 and the reopened panel's
    // "0" show that the unsaved value was dropped.
    a.Plus();
    Frames(8, kDt);
    ui->CloseMusicAdjustment();  // closing without OK keeps the stored offset
    Frames(1, kDt);
    EXPECT_FLOAT_EQ(Manager().musicAdjustment, 0.f);
    MusicAdjustment& again = Open();
    EXPECT_EQ(Shown(again), "0");
    again.Plus();
    Frames(8, kDt);
    again.OK();
    again.OK();
    EXPECT_FALSE(ui->musicAdjustmentPanel->activeSelf());
    EXPECT_FLOAT_EQ(Manager().musicAdjustment, 0.05f);
    EXPECT_FLOAT_EQ(Engine::Prefs::GetFloat(SaveKeys::musicAdjustment), 0.05f);
    EXPECT_EQ(Shown(Open()), "0.05");
}

TEST_F(MusicAdjustmentTest, ClosingMidTestRecyclesTheTiles) {
    MusicAdjustment& a = Open();
    a.StartTest();
    a.PlayTest();
    Frames(20, kDt);
    // The handles are copied before closing so that the same tiles can be checked afterwards,
    // whatever happens to the panel's own list. A tile counts as gone if its handle is empty or it
    // is inactive.
    std::vector<Engine::Ref<Engine::SceneObject>> tiles;
    for (const auto& t : a.note)
        if (t) tiles.push_back(t);
    ASSERT_FALSE(tiles.empty());
    ui->CloseMusicAdjustment();
    Frames(1, kDt);
    for (const auto& t : tiles) EXPECT_TRUE(!t || !t->activeInHierarchy());
    EXPECT_EQ(TilesOnLane(a), 0);
    EXPECT_FALSE(a.isStarting);
}

// The offset a player hears on the panel is the one a round plays with, on a tall screen and on a
// small one: on the panel the first tile crosses the line its beat plus the offset after the
// beat starts; in a round a tile reaches the check box its note plus the offset after Play.
TEST_F(MusicAdjustmentTest, ThePanelsOffsetIsTheRoundsOnEveryScreenSize) {
    for (const auto& [w, h] : {std::pair{1080, 1920}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Engine::Screen::SetSimulatedSize(w, h);
        Frames(1, kDt);
        MusicAdjustment& a = Open();
        // From 0 this takes four presses. The margin of 1e-4 stops float rounding just below 0.2
        // from causing a fifth.
        while (a.startPos < 0.2f - 1e-4f) {
            a.Plus();
            Frames(8, kDt);
        }
        ASSERT_FLOAT_EQ(a.startPos, 0.2f);
        a.StartTest();
        a.PlayTest();
        while (a.isStarting && a.FirstCrossing() < 0.0) Frames(1, kDt);
        // The crossing time includes the first tile's own beat, so that is subtracted to leave
        // only the delay the offset adds.
        const double beat0 = a.time[0] / 64.0 * a.L();
        const double panelDelay = a.FirstCrossing() - beat0;
        EXPECT_NEAR(panelDelay, 0.2, kDt + 1e-6);
        a.OK();
        ASSERT_FLOAT_EQ(Manager().musicAdjustment, 0.2f);

        // One note at 1000 ms in a silent clip of 4 s. With an offset of 0.2 it should arrive
        // about 1.2 s after Play, so taking off 1.0 below leaves the delay to compare with the
        // panel's.
        SetChart(2, 4000, {{1000}}, SilentClip("four" + std::to_string(w), 4.0));
        Manager().isTest = true;
        PlaySceneObjects s = OpenPlay(2, false);
        ASSERT_FLOAT_EQ(s.gameController->SongLength(), 4.f);
        auto& shots = Record(EventID::OnPlayerShoot);
        auto& misses = Record(EventID::OnPlayerMiss);
        s.gameController->EasyMode();
        s.gameController->Starting();
        s.gameController->Play();
        const double start = Engine::Time::time();
        double arrived = -1.0;
        for (int f = 0; f < 64 * 4 && arrived < 0.0; ++f) {
            Frames(1, kDt);
            // A shot or a miss both end the wait, so a missed tile is reported by the check on
            // misses and not as a timeout.
            if (shots.size() + misses.size() > 0) arrived = Engine::Time::time() - start;
        }
        ASSERT_GE(arrived, 0.0);
        EXPECT_EQ(misses.size(), 0u);
        EXPECT_NEAR(arrived - 1.0, 0.2, kDt + 1e-6);
        EXPECT_NEAR(arrived - 1.0, panelDelay, kDt + 1e-6);
    }
}

// Eighteen taps, every third one from the keyboard, all exactly 40 ms late: the constant lateness
// becomes the offset. The second TapAlong in the same frame must not switch the assist off again.
TEST_F(MusicAdjustmentTest, TapsFortyMillisecondsLateGivePlusFourHundredthsShownButNotSaved) {
    MusicAdjustment& a = Open();
    a.TapAlong();
    a.TapAlong();
    ASSERT_TRUE(a.IsTapping());
    TapAt(a, Beats(a, 18, 0.040, 0.0));
    ASSERT_FALSE(a.IsTapping());
    EXPECT_EQ(a.LastTapResult().verdict, TapAssist::Result::Verdict::Accepted);
    EXPECT_FLOAT_EQ(a.startPos, 0.04f);
    EXPECT_EQ(Shown(a), "0.04");
    EXPECT_FLOAT_EQ(Manager().musicAdjustment, 0.f) << "shown, not saved";
    EXPECT_NE(a.tapResultText->text.find("0.04"), std::string::npos);
}

// The taps are centred on the beat but scatter with a standard deviation of 50 ms. The offset is
// first set to 0.05 so that a rejected result can be told from one that resets it to 0.
TEST_F(MusicAdjustmentTest, TapsSpreadFiftyMillisecondsAreRejectedAndChangeNothing) {
    MusicAdjustment& a = Open();
    a.Plus();
    Frames(8, kDt);
    a.TapAlong();
    TapAt(a, Beats(a, 23, 0.0, 0.050));
    ASSERT_FALSE(a.IsTapping());
    EXPECT_EQ(a.LastTapResult().verdict, TapAssist::Result::Verdict::TooUneven);
    EXPECT_EQ(a.tapResultText->text, "Too uneven \u2014 try again");
    EXPECT_FLOAT_EQ(a.startPos, 0.05f);
    EXPECT_EQ(Shown(a), "0.05");
}

// The panel as a player sees it, drawn headless (TB_LOOK_DIR keeps the pictures): mid-test with
// tiles above and on the line, and the tap assist's verdict.
class CalibrationLookTest : public MusicAdjustmentTest {
protected:
    // The display is open for this one picture only, and the frame drawn for it also moves the
    // panel on by kDt. Pixels are read before the display closes, and the returned copy outlives
    // it.
    FramePixels Shot(const std::string& name) {
        FramePixels f;
        EXPECT_TRUE(Engine::Display::Open({Engine::DisplayMode::Headless, 1080, 1920}));
        Frames(1, kDt);
        const char* dir = std::getenv("TB_LOOK_DIR");
        const std::filesystem::path out =
            std::filesystem::path(dir ? dir : std::filesystem::temp_directory_path().string()) / (name + ".png");
        EXPECT_TRUE(Engine::Display::SaveScreenshot(out)) << out;
        EXPECT_TRUE(f.Read());
        Engine::Display::Close();
        return f;
    }
    // Layout is refreshed first so the rectangle matches the objects' current places. Screen
    // rectangles have y up and pictures y down, hence the flip: a centre at y 1200 on a picture
    // 1920 high is row 720.
    static Engine::Vector2 Where(Engine::SceneObject& obj, const FramePixels& f) {
        Engine::UiSystem::RefreshLayout();
        const Engine::Rect r = Engine::RectTransform::Of(obj).GetScreenRect();
        return {r.center().x, static_cast<float>(f.height) - r.center().y};
    }
};

TEST_F(CalibrationLookTest, MidTestAndTheTapAssistsVerdict) {
    MusicAdjustment& a = Open();
    a.StartTest();
    a.PlayTest();
    // 1.3 / kDt is 83.2, cut to 83 frames, or about 1.297 s.
    Frames(static_cast<int>(1.3 / kDt), kDt);  // two tiles gone, the third close to the line
    ASSERT_TRUE(a.isStarting);
    const FramePixels mid = Shot("calibration_mid_test");
    const Engine::Vector2 line = Where(*a.checkShoot, mid);
    const uint8_t* cyan = mid.At(static_cast<int>(line.x), static_cast<int>(line.y));
    EXPECT_GT(cyan[1], 180);
    EXPECT_GT(cyan[2], 180) << "the check line is lit cyan";
    int tilesSeen = 0;
    for (const auto& t : a.note) {
        if (!t || !t->activeInHierarchy()) continue;
        const Engine::Vector2 at = Where(*t, mid);
        // FramePixels::At does no bounds check, so a tile outside the picture's height has to be
        // skipped before its pixel is read.
        if (at.y < 0.f || at.y >= mid.height) continue;  // above the lane's window
        const uint8_t* p = mid.At(static_cast<int>(at.x), static_cast<int>(at.y));
        if (p[0] > 150 && p[2] > 150 && p[1] < 140) ++tilesSeen;  // magenta to violet
    }
    EXPECT_GE(tilesSeen, 1) << "a falling tile is drawn in the lane";

    while (a.isStarting) Frames(1, kDt);
    a.TapAlong();
    TapAt(a, Beats(a, 18, 0.040, 0.0));
    const FramePixels done = Shot("calibration_tap_result");
    EXPECT_EQ(a.startPosText->text, "0.04");
    const Engine::Vector2 result = Where(a.tapResultText->gameObject(), done);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    EXPECT_TRUE(done.LitBox(200, x0, y0, x1, y1));
    bool goldText = false;
    // A single pixel at the text's centre could fall in a gap between letters, so the row is
    // searched 300 px to each side, every second pixel, until a gold one turns up.
    for (int dx = -300; dx <= 300 && !goldText; dx += 2) {
        const uint8_t* p = done.At(static_cast<int>(result.x) + dx, static_cast<int>(result.y));
        goldText = p[0] > 200 && p[1] > 160 && p[2] < 120;
    }
    EXPECT_TRUE(goldText) << "the verdict is written in gold";
}

TEST(TapAssist, DropsStraysNeedsSixteenAndTakesTheRoundedMedian) {
    std::vector<double> taps;
    // Even taps are 16 ms late and odd ones 24 ms, eight of each, so the median lies halfway, at
    // 20 ms, and the offset is 0.02.
    for (int k = 0; k < 16; ++k) taps.push_back(0.01 + 0.5 * k + (k % 2 ? 0.024 : 0.016));
    // This tap is 0.2 s after beat 3 and 0.3 s before beat 4, while a quarter of the 0.5 s beat is
    // 0.125 s. It is dropped, which leaves the sixteen good taps.
    taps.push_back(0.01 + 0.5 * 3 + 0.2);  // more than a quarter beat from every beat
    TapAssist::Result r = TapAssist::Evaluate(taps, 0.01, 0.5, 24);
    EXPECT_EQ(r.verdict, TapAssist::Result::Verdict::Accepted);
    EXPECT_EQ(r.dropped, 1);
    EXPECT_EQ(r.used, 16);
    EXPECT_FLOAT_EQ(r.offset, 0.02f);
    // Keeps the first fifteen taps, which removes the stray and one good tap: one fewer than
    // needed.
    taps.resize(15);
    EXPECT_EQ(TapAssist::Evaluate(taps, 0.01, 0.5, 24).verdict, TapAssist::Result::Verdict::TooFew);
}

TEST(StoredOffset, NaNAndFarValuesAreClampedAndLogged) {
    Engine::LogCapture log;
    // NaN compares false with both limits, so it needs its own result, 0, where the far values go
    // to the nearer limit.
    EXPECT_EQ(GameManager::ClampMusicAdjustment(std::nanf(""), "stored"), 0.f);
    EXPECT_EQ(GameManager::ClampMusicAdjustment(1e9f, "stored"), GameManager::kMaxMusicAdjustment);
    EXPECT_EQ(GameManager::ClampMusicAdjustment(-1e9f, "stored"), GameManager::kMinMusicAdjustment);
    EXPECT_EQ(log.Count("MusicAdjustment: stored offset"), 3);
    EXPECT_EQ(GameManager::ClampMusicAdjustment(0.3f, "stored"), 0.3f);
    EXPECT_EQ(log.Count("MusicAdjustment"), 3) << "a value in range is not logged";
}

}  // namespace

#include <gtest/gtest.h>

#include "scenes/play_values.h"

#include <functional>
#include <string>
#include <vector>

#include "foundation/object_pool_extensions.h"
#include "gameplay/game_controller.h"
#include "gameplay/play_fixture.h"
#include "gameplay/round_recorder.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "scenes/play_layers.h"

namespace {

using Observer::EventID;

// Whatever the frame rate, the lane's speed or a long stall, nothing crosses the hit line
// without the check box taking it: every tile is judged once, every marker and coin counted.
class TriggerSweep : public PlayTest {
protected:
    bool WithAudio() const override { return false; }

    struct Pattern {
        const char* name;
        std::function<double(long)> frame;
    };
    static std::vector<Pattern> Patterns() {
        return {
            {"15 fps", [](long) { return 1.0 / 15.0; }},
            {"60 fps", [](long) { return 1.0 / 60.0; }},
            {"240 fps", [](long) { return 1.0 / 240.0; }},
            {"hitches", [](long n) { return n % 37 == 0 ? 0.3 : (n % 5 == 0 ? 0.04 : 0.004); }},
        };
    }

    // A dense chart: a burst of ten notes 80 ms apart (at three times the speed, one stall spans
    // most of it, and tiles come onto the lane already past the line), then a slower run.
    static std::vector<Note> DenseChart() {
        std::vector<Note> notes;
        for (int k = 0; k < 10; ++k) notes.push_back({500.f + 80.f * static_cast<float>(k)});
        for (int k = 0; k < 12; ++k) notes.push_back({2000.f + 250.f * static_cast<float>(k)});
        return notes;
    }

    static void Run(const Pattern& p, const std::function<bool()>& done) {
        long n = 0;
        while (!done() && Engine::Time::time() < 300.0) Engine::World::Step(p.frame(++n));
    }

    // No live tile, marker or coin below the hit line.
    static int PassedUnseen(const Engine::SceneObject& lane) {
        int n = 0;
        const std::function<void(const Engine::SceneObject&)> visit = [&](const Engine::SceneObject& o) {
            for (const auto& c : o.children()) {
                if (!c->IsAlive() || !c->activeInHierarchy()) continue;
                if ((PlayLayers::all & Engine::LayerBit(c->layer)) && c->transform().position().y < -0.05f) ++n;
                visit(*c);
            }
        };
        visit(lane);
        return n;
    }
};

TEST_F(TriggerSweep, EndlessAtThreeTimesTheSpeedMissesNothing) {
    const std::string clip = SilentClip("five_seconds", 5.0);
    for (const Pattern& p : Patterns()) {
        TearDown();
        SetUp();
        SCOPED_TRACE(p.name);
        SetChart(0, 5000, DenseChart(), clip);
        Manager().isTest = true;
        PlaySceneObjects s = OpenPlay(0, false);
        auto& judged = Record(EventID::OnPlayerShoot);
        auto& missed = Record(EventID::OnPlayerMiss);
        auto& recorder = Engine::SceneObject::Create("Recorder").AddComponent<RoundRecorder>();
        recorder.gameController = s.gameController;
        GameController& gc = *s.gameController;
        gc.EndLessMode();
        // Already at the top speed: the loop markers keep it there.
        gc.speed = 3.f * PlayValues::baseSpeed;
        gc.pitch = 3.f;
        gc.Starting();
        gc.Play();
        const int notes = static_cast<int>(DenseChart().size());
        Run(p, [&] { return recorder.speedUps.size() >= 3; });
        ASSERT_EQ(recorder.speedUps.size(), 3u);
        EXPECT_EQ(judged.size() + missed.size(), static_cast<size_t>(3 * notes));
        EXPECT_EQ(missed.size(), 0u);
        EXPECT_FLOAT_EQ(gc.speed, 3.f * PlayValues::baseSpeed);
        EXPECT_EQ(PassedUnseen(*s.fallingNote), 0);
    }
}

TEST_F(TriggerSweep, TheCoinRunAndTheFinishAreTakenAtAnyFrameRate) {
    const std::string clip = SilentClip("five_seconds", 5.0);
    for (const Pattern& p : Patterns()) {
        TearDown();
        SetUp();
        SCOPED_TRACE(p.name);
        SetChart(0, 5000, DenseChart(), clip);
        Manager().isTest = true;
        PlaySceneObjects s = OpenPlay(0, false);
        auto& coins = Record(EventID::OnPlayerHitCoin);
        auto& takeCoin = Record(EventID::OnPlayerTakeCoin);
        auto& wins = Record(EventID::OnPlayerWin);
        auto& judged = Record(EventID::OnPlayerShoot);
        s.gameController->HardMode();
        s.gameController->Starting();
        s.gameController->Play();
        Run(p, [&] { return wins.size() > 0; });
        EXPECT_EQ(judged.size(), DenseChart().size());
        EXPECT_EQ(takeCoin.size(), 1u);
        EXPECT_EQ(coins.size(), 13u);  // the end marker and twelve coins
        EXPECT_EQ(wins.size(), 1u);
        EXPECT_EQ(PassedUnseen(*s.fallingNote), 0);
    }
}

}  // namespace

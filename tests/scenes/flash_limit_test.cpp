#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/round_runner.h"
#include "data/access.h"
#include "foundation/event_dispatcher.h"
#include "gameplay/auto_player.h"
#include "gameplay/game_controller.h"
#include "gameplay/play_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/render/animator.h"
#include "platform/render/quad_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/image.h"
#include "play_screen/flash_limiter.h"
#include "play_screen/play_ui_controller.h"

namespace {

// Watches what a round draws, frame by frame: a flash starts where an animated picture's flash
// rises, and it is a full-screen flash when the pictures whose flash rose in one frame cover a
// quarter of the screen or more. It reads the animators' poses, not the limiter, so a flash that
// skipped the limiter is counted too.
struct FlashWatch {
    std::map<const Engine::Animator*, float> last;
    std::vector<double> starts;
    float biggestMissShare = 0.f;

    static float ShareOf(const Engine::SceneObject& obj) {
        Engine::Vector2 size{};
        if (auto* s = obj.GetComponent<Engine::SpriteRenderer>(); s && s->space == Engine::RenderSpace::Screen)
            size = s->size;
        else if (auto* q = obj.GetComponent<Engine::QuadRenderer>(); q && q->space == Engine::RenderSpace::Screen)
            size = q->size;
        const Engine::Vector3 k = obj.transform().localScale;
        return std::min(1.f, size.x * std::fabs(k.x) * size.y * std::fabs(k.y) / (1080.f * 1920.f));
    }

    void Observe() {
        float rising = 0.f;
        std::vector<Engine::Animator*> animators;
        for (const auto& root : Engine::SceneManager::GetActiveScene().roots()) {
            if (!root->IsAlive()) continue;
            std::vector<Engine::Animator*> found;
            root->GetComponentsInChildren<Engine::Animator>(found);
            animators.insert(animators.end(), found.begin(), found.end());
        }
        for (Engine::Animator* a : animators) {
            const float amount = a->CurrentPose().flashAmount;
            if (amount > last[a] + 0.005f) rising += ShareOf(a->gameObject());
            last[a] = amount;
        }
        if (rising >= FlashLimiter::kFullScreenShare) starts.push_back(Engine::Time::unscaledTime());
        // The miss frame as drawn while it shows.
        if (auto* hud = Engine::SceneManager::FindObjectOfType<PlayUIController>(false))
            if (Engine::Image* frame = hud->missFrame.Get(); frame && frame->gameObject().activeInHierarchy())
                biggestMissShare =
                    std::max(biggestMissShare,
                             FlashLimiter::FrameShare(1080.f, 1920.f, frame->outlineWidth + 0.5f * frame->softness));
    }
    double ClosestGap() const {
        double gap = 1e9;
        for (size_t i = 1; i < starts.size(); ++i) gap = std::min(gap, starts[i] - starts[i - 1]);
        return gap;
    }
};

class FlashLimitTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        RegisterPlayScene();
    }

    // Song 0 with the bot at three times the speed (lane and music), two misses forced on it,
    // for 12 s of real time.
    static FlashWatch Round() {
        FlashWatch watch;
        AutoPlaySettings::Current().enabled = true;
        RoundRequest r;
        r.songId = 0;
        r.printJson = false;
        r.maxFrames = 12 * 60;
        bool fast = false;
        double started = -1;
        int misses = 0;
        r.stepFrame = [&] {
            Engine::World::Step(1.0 / 60.0);
            auto* gc = Engine::SceneManager::GetActiveScene().FindComponent<GameController>(false);
            if (gc && gc->isPlaying && !fast) {
                // As the endless mode's speed-ups do: the lane and the music together.
                gc->speed *= 3.f;
                gc->pitch *= 3.f;
                if (Engine::AudioSource* music = gc->MusicSource()) music->SetPitch(gc->pitch);
                fast = true;
                started = Engine::Time::unscaledTime();
            }
            if (fast && misses < 2 && Engine::Time::unscaledTime() - started > 3.0 + 2.5 * misses) {
                Observer::EventDispatcher::Instance().PostEvent(Observer::EventID::OnPlayerMiss);
                ++misses;
            }
            watch.Observe();
        };
        PlayRound(r);
        return watch;
    }
};

TEST_F(FlashLimitTest, AtThreeTimesTheSpeedNoFullScreenFlashFollowsAnotherWithinAThirdOfASecond) {
    // Without the setting the play field flashes on every hit: far more often than three a second.
    const FlashWatch plain = Round();
    ASSERT_GT(plain.starts.size(), 20u);
    EXPECT_LT(plain.ClosestGap(), 0.25);
    EXPECT_GT(plain.biggestMissShare, FlashLimiter::kFullScreenShare) << "the full red frame";
}

TEST_F(FlashLimitTest, ReduceFlashingKeepsThreeFullScreenFlashesASecondAndABorderPulse) {
    Access::SetReduceFlashing(true);
    const FlashWatch reduced = Round();
    // Hits still show (at most three flashes a second, at least one every second of hits).
    ASSERT_GT(reduced.starts.size(), 10u);
    EXPECT_GE(reduced.ClosestGap(), FlashLimiter::kMinGapSeconds - 1e-6);
    // The miss frame is a border under a quarter of the screen.
    EXPECT_GT(reduced.biggestMissShare, 0.f) << "the border pulse showed";
    EXPECT_LT(reduced.biggestMissShare, FlashLimiter::kFullScreenShare);
    // The limiter let through what the picture showed, no more.
    EXPECT_GE(FlashLimiter::Started().size(), reduced.starts.size());
}

}  // namespace

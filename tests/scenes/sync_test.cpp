#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "data/song_data.h"
#include "gameplay/game_controller.h"
#include "gameplay/play_fixture.h"
#include "app/round_runner.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/frame_clock.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

namespace {

using Observer::EventID;

// Frame times between 4 and 40 ms from a fixed sequence, and one 300-ms hitch.
double Jitter(long frame) {
    if (frame == 2500) return 0.3;
    uint32_t x = static_cast<uint32_t>(frame) * 2654435761u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return 0.004 + 0.036 * static_cast<double>(x % 10000u) / 9999.0;
}

// Every tile meets the check box within one frame of the moment its note is heard: the music's
// position as the audio engine reports it, not the game's clock.
class SyncTest : public PlayTest {
protected:
    struct Arrival {
        int pass;
        int note;
        double heard;  // song seconds heard when the tile entered, across passes
        double frame;  // the frame's game time
        float pitch;
    };

    void RunAndRecord(int song, PlayMode mode, int passes) {
        arrivals.clear();
        noteTimes.clear();
        wraps = 0;
        Manager().isTest = true;  // every tile in the middle: the aim never has to move
        PlaySceneObjects s = OpenPlay(song, false);
        gc = s.gameController;
        const SongInfo& info = *SongData::Instance().Find(song);
        notes = static_cast<int>(info.NoteCount());
        length = gc->SongLength();
        for (size_t i = 0; i < info.NoteCount(); ++i)
            noteTimes.push_back(static_cast<double>(info.noteStart[i] / static_cast<float>(info.noteLength)) * length);
        const auto onArrival = [this](Observer::EventParam) {
            const int k = static_cast<int>(arrivals.size());
            const Engine::AudioSource* music = gc->MusicSource();
            arrivals.push_back({k / notes, k % notes, wraps * length + music->time(), Engine::Time::deltaTime(),
                                gc->pitch});
        };
        Observer::EventDispatcher::Instance().RegisterListener(EventID::OnPlayerShoot, Observer::Callback(onArrival));
        Observer::EventDispatcher::Instance().RegisterListener(EventID::OnPlayerMiss, Observer::Callback(onArrival));
        if (mode == PlayMode::Hard)
            gc->HardMode();
        else if (mode == PlayMode::Endless)
            gc->EndLessMode();
        else
            gc->EasyMode();
        gc->Starting();
        gc->Play();

        Engine::HeadlessClock clock;
        clock.FeedFunction(Jitter);
        float lastHeard = 0.f;
        while (static_cast<int>(arrivals.size()) < passes * notes && Engine::Time::time() < 1000.0) {
            Engine::World::Step(clock.NextDelta());
            const float heard = gc->MusicSource()->time();
            if (heard + 1.f < lastHeard) ++wraps;
            lastHeard = heard;
        }
    }

    GameController* gc = nullptr;
    int notes = 0;
    float length = 0.f;
    int wraps = 0;
    std::vector<double> noteTimes;
    std::vector<Arrival> arrivals;
};

TEST_F(SyncTest, EveryTileEntersWithinAFrameOfItsNoteInTheMusicHeard) {
    struct Case {
        int song;
        PlayMode mode;
        int passes;
    } cases[] = {{4, PlayMode::Normal, 1}, {11, PlayMode::Hard, 1}, {9, PlayMode::Endless, 2}};
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        RunAndRecord(c.song, c.mode, c.passes);
        SCOPED_TRACE(ModeName(c.mode));
        ASSERT_EQ(static_cast<int>(arrivals.size()), c.passes * notes);
        double worst = 0.0;
        for (const Arrival& a : arrivals) {
            ASSERT_EQ(a.note, static_cast<int>(&a - arrivals.data()) % notes);
            const double due = a.pass * length + noteTimes[static_cast<size_t>(a.note)];
            // The music heard so far stops short of the note by less than this frame brings.
            const double early = due - a.heard;
            EXPECT_GE(early, -1e-3) << "pass " << a.pass << " note " << a.note;
            EXPECT_LE(early, a.frame * a.pitch + 1e-3) << "pass " << a.pass << " note " << a.note;
            worst = std::max(worst, std::fabs(early));
        }
        EXPECT_GT(worst, 0.0);
        std::printf("%s: worst %.1f ms\n", ModeName(c.mode), worst * 1000.0);
    }
}

}  // namespace

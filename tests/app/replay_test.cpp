// Replays: every round leaves one, and playing it again through the input queue ends the round
// exactly as it ended, whatever the frame times it was recorded at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <algorithm>

#include "app/replay_runner.h"
#include "app/round_runner.h"
#include "data/replay_file.h"
#include "data/save_keys.h"
#include "data/wallet.h"
#include "gameplay/auto_player.h"
#include "gameplay/play_fixture.h"
#include "gameplay/replay_tape.h"
#include "platform/core/world.h"
#include "platform/storage/data_paths.h"
#include "platform/ui/control_name.h"
#include "play_screen/play_ui_controller.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using Kind = Engine::InputEvent::Kind;

// A short song (12 s) whose tiles swing across the lane, so a round needs real aiming.
class ReplayTest : public PlayTest {
protected:
    void SetUp() override {
        PlayTest::SetUp();
        // Each test keeps its replays in a folder of its own.
        Engine::DataPaths::SetOverride(data.Path());
        RegisterPlayScene();
        // Sixteen tiles from 1500 ms to 1500 + 600 * 15 = 10500 ms, so the last one comes before
        // the 12000 ms song ends. The sideways positions repeat after eight tiles.
        std::vector<Note> notes;
        const float xs[] = {0.f, 0.8f, -0.8f, 0.4f, -0.4f, 1.f, -1.f, 0.f};
        for (int k = 0; k < 16; ++k) notes.push_back({1500.f + 600.f * k, xs[k % 8]});
        SetChart(kSong, 12000, notes, SilentClip("replay_short", 12.0));
    }

    // Plays one whole round with the bot and returns its result. The request's autoplay is left at
    // its default, which AHandMadeReplayOfPerfectInputWins has to switch off. A given step takes
    // over advancing the frames, which lets a test choose the frame times.
    static RoundResult Autoplay(PlayMode mode, std::function<void()> step = {}) {
        RoundRequest r;
        r.songId = kSong;
        r.mode = mode;
        r.loops = 1;
        r.printJson = false;
        r.stepFrame = std::move(step);
        return PlayRound(r);
    }

    // Compares the outcome and everything that was counted. The two results come from separate
    // runs, so a difference in any field means that the playback drifted from the recording.
    static void ExpectSameRound(const RoundResult& played, const RoundResult& replayed) {
        EXPECT_EQ(replayed.outcome, played.outcome);
        EXPECT_EQ(replayed.mode, played.mode);
        EXPECT_EQ(replayed.score, played.score);
        EXPECT_EQ(replayed.stars, played.stars);
        EXPECT_EQ(replayed.coins, played.coins);
        EXPECT_EQ(replayed.perfect, played.perfect);
        EXPECT_EQ(replayed.great, played.great);
        EXPECT_EQ(replayed.good, played.good);
        EXPECT_EQ(replayed.miss, played.miss);
        EXPECT_EQ(replayed.livesLeft, played.livesLeft);
        EXPECT_EQ(replayed.loops, played.loops);
    }

    // Reads a replay through the file format instead of taking the one in memory. A failed load
    // marks the test as failed but still returns the object, so the caller never gets a null
    // pointer.
    static std::shared_ptr<const Replay> FromDisk(const fs::path& file) {
        auto r = std::make_shared<Replay>();
        std::string why;
        EXPECT_TRUE(ReplayFile::Load(file, *r, why)) << why;
        return r;
    }

    // The base class tears down while the data folder override still holds; the override is
    // cleared last, so later tests don't inherit this test's folder.
    void TearDown() override {
        PlayTest::TearDown();
        Engine::DataPaths::SetOverride({});
    }

    static constexpr int kSong = 0;
    Engine::Testing::TempDir data{"replays"};
};

// Runs the same test body once for each mode, each time with a fresh fixture and so with an empty
// replay folder.
class EveryMode : public ReplayTest, public ::testing::WithParamInterface<PlayMode> {};

// Records a round, loads its file, plays that back and compares the two results. The balance and
// best scores are noted between the two rounds, so they already hold what the recorded round
// earned and any later change comes from the playback.
TEST_P(EveryMode, AnAutoplayRoundPlaysBackToTheSameResultAndPaysNothing) {
    const RoundResult played = Autoplay(GetParam());
    SCOPED_TRACE(RoundResultJson(played));
    // An endless round limited to one loop ends as "stopped" instead of a win, and its replay is
    // marked Left for the same reason.
    ASSERT_EQ(played.outcome, GetParam() == PlayMode::Endless ? "stopped" : "win");
    const int balance = Wallet::Balance();
    const SongInfo& song = *SongData::Instance().Find(kSong);
    // Copies, because song refers to the live entry, which would show any score the playback
    // stored.
    const int best[] = {song.normalScore, song.hardScore, song.endlessScore};

    // The round's file, read back from the data folder: the format keeps everything.
    const auto files = ReplayStore::RecentFiles();
    // One round must leave exactly one recent file; the same count is checked again after the
    // playback.
    ASSERT_EQ(files.size(), 1u);
    const auto replay = FromDisk(files.back());
    EXPECT_EQ(replay->mode, GetParam());
    EXPECT_EQ(replay->chartHash, song.ChartHash());
    EXPECT_EQ(replay->ending, GetParam() == PlayMode::Endless ? Replay::Ending::Left : Replay::Ending::Win);
    // The bot's taps and drags are there, each in a frame the tape has.
    EXPECT_GT(replay->events.size(), 20u);
    // A round that set the best score keeps its replay besides.
    EXPECT_TRUE(fs::exists(ReplayStore::BestFile(*replay)));

    const RoundResult replayed = ReplayRunner::Play(replay);
    SCOPED_TRACE(RoundResultJson(replayed));
    ExpectSameRound(played, replayed);
    std::string why;
    // This compares with the result stored inside the file, while ExpectSameRound compares with
    // the round as it was played.
    EXPECT_TRUE(ReplayRunner::SameAsRecorded(*replay, replayed, why)) << why;
    // Watching pays no coins, stores no score and records no second replay.
    EXPECT_EQ(Wallet::Balance(), balance);
    EXPECT_EQ(song.normalScore, best[0]);
    EXPECT_EQ(song.hardScore, best[1]);
    EXPECT_EQ(song.endlessScore, best[2]);
    EXPECT_EQ(ReplayStore::RecentFiles().size(), 1u);
}

// The mode's name becomes the end of the test's name, so it has to be unique and made of
// characters that gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Modes, EveryMode, ::testing::Values(PlayMode::Normal, PlayMode::Hard, PlayMode::Endless),
                         [](const auto& info) { return std::string(ModeName(info.param)); });

// Recorded at uneven window-like frame times and played back at another display rate: the
// playback steps with the recorded frames, so the round ends the same.
TEST_F(ReplayTest, ARoundRecordedAtUnevenFrameTimesPlaysBackTheSameAtAnyDisplayRate) {
    // Steps between 1/144 s and 1/30 s. The two display rates below are chosen against these ends:
    // 1/240 s is shorter than every recorded step, 1/30 s is as long as the longest.
    const double recorded[] = {1.0 / 144, 1.0 / 60, 1.0 / 37, 1.0 / 90, 1.0 / 144, 1.0 / 30};
    long n = 0;
    // n moves on once per frame, so the six steps repeat in the same order for the whole round.
    const RoundResult played = Autoplay(PlayMode::Normal, [&] { Engine::World::Step(recorded[n++ % 6]); });
    SCOPED_TRACE(RoundResultJson(played));
    ASSERT_EQ(played.outcome, "win");
    const auto replay = ReplayStore::Last();
    ASSERT_TRUE(replay);

    for (const double display : {1.0 / 240, 1.0 / 30}) {
        SCOPED_TRACE(display);
        int waits = 0;
        const RoundResult replayed = ReplayRunner::Play(replay, [&] {
            // Outside the taped part the frames advance at the display's own rate; only while the
            // playback drives are the recorded steps used.
            if (!ReplayPlayback::Driving()) return Engine::World::Step(display);
            // Run is told how much display time has passed. It hands each recorded step to the
            // first callback, which moves the world, and calls the second when the display is
            // ahead of the tape, which is only counted here.
            ReplayPlayback::Run(
                display, true, [](double dt, bool) { Engine::World::Step(dt); }, [&](double) { ++waits; });
        });
        ExpectSameRound(played, replayed);
        // A display faster than the tape waits for it; a slower one catches up without waiting.
        if (display < 1.0 / 144)
            EXPECT_GT(waits, 0);
        else
            EXPECT_EQ(waits, 0);
    }
}

// Written by hand, not recorded: the taps on the mode, start and play buttons, then a finger
// that pushes the aim to the right edge before the right-edge tiles come and back to the middle.
TEST_F(ReplayTest, AHandMadeReplayOfPerfectInputWins) {
    // Replaces the chart from SetUp: six tiles in the middle from 1.0 to 3.5 s, then six at the
    // right from 6.0 to 8.5 s. The 2.5 s between the groups leave time for the drag.
    std::vector<Note> notes;
    for (int k = 0; k < 6; ++k) notes.push_back({1000.f + 500.f * k, 0.f});
    for (int k = 0; k < 6; ++k) notes.push_back({6000.f + 500.f * k, 1.f / 0.9f});
    SetChart(kSong, 10000, notes);

    // Where the buttons are on this screen, read from the play scene.
    RoundRequest open;
    // A round without the bot is opened just to measure the buttons; its result is not looked at.
    open.songId = kSong;
    open.autoplay = false;
    RoundResult unused;
    ASSERT_TRUE(StartRound(open, unused));
    Engine::VisibleControl normal;
    // Waits at most 600 frames for the button, so a screen that never appears fails the next check
    // instead of hanging the test.
    for (int f = 0; f < 600 && !Engine::Controls::Find("normalBtn", normal); ++f) Frames(1);
    ASSERT_TRUE(normal.object);
    // The loading cover has gone.
    Frames(120);
    auto* hud = Engine::SceneManager::GetActiveScene().FindComponent<PlayUIController>(false);
    ASSERT_NE(hud, nullptr);
    const Engine::Vector2 start = Engine::RectTransform::Of(*hud->startBtn).GetScreenRect().center();
    const Engine::Vector2 play = Engine::RectTransform::Of(*hud->playBtn).GetScreenRect().center();

    auto replay = std::make_shared<Replay>();
    replay->songId = kSong;
    replay->chartHash = SongData::Instance().Find(kSong)->ChartHash();
    replay->screenWidth = 1080;
    replay->screenHeight = 1920;
    // Both settings are fixed in the replay, so the drags below work out the same whatever is
    // stored on this machine.
    replay->settings = {{SaveKeys::sensitive, 1.f}, {SaveKeys::musicAdjustment, 0.f}};
    // 2400 frames of 1/60 s make 40 s, well over the 3.5 s of taps and the 10 s song.
    replay->frames.assign(60 * 40, 1.0 / 60);
    // Adds one pointer event. The frame comes from the seconds and the time from the frame, so the
    // two agree: 2.5 s gives frame 150 and time 2.5.
    const auto at = [&](double seconds, Engine::TouchPhase phase, Engine::Vector2 where, int finger) {
        Replay::Event e;
        e.frame = static_cast<std::uint32_t>(seconds * 60);
        e.input.kind = Kind::Pointer;
        e.input.source = Engine::TouchSource::Script;
        e.input.deviceId = finger;
        e.input.phase = phase;
        e.input.position = where;
        e.input.time = e.frame / 60.0;
        replay->events.push_back(e);
    };
    // A press and its release one frame later. Taps use finger 1 and the aiming drags finger 0,
    // which keeps the two gestures apart.
    const auto tap = [&](double seconds, Engine::Vector2 where) {
        at(seconds, Engine::TouchPhase::Began, where, 1);
        at(seconds + 1.0 / 60, Engine::TouchPhase::Ended, where, 1);
    };
    tap(1.5, normal.screenRect.center());
    tap(2.5, start);
    tap(3.5, play);
    // The music starts with the play tap: the right-edge tiles come 6 s into the song (9.5 s here).
    Engine::Vector2 finger{540.f, 400.f};
    // The last middle tile comes at 3.5 + 3.5 = 7.0 s, so the aim is free to move from 8.0 s.
    // Forty moves of 25 px take the finger from 540 to 1540, beyond the 1080 px screen, by about
    // 8.7 s, ahead of the first right-edge tile at 9.5 s.
    at(8.0, Engine::TouchPhase::Began, finger, 0);
    for (int k = 1; k <= 40; ++k) {
        finger.x += 25.f;
        at(8.0 + k / 60.0, Engine::TouchPhase::Moved, finger, 0);
    }
    at(9.0, Engine::TouchPhase::Ended, finger, 0);
    // The coin run: back to the middle.
    at(13.0, Engine::TouchPhase::Began, finger, 0);
    // finger.x is still 1540 from the first drag, so the same forty steps bring it back to 540.
    // The last right-edge tile came at 3.5 + 8.5 = 12.0 s, so leaving the edge after 13.0 s costs
    // nothing.
    for (int k = 1; k <= 40; ++k) {
        finger.x -= 25.f;
        at(13.0 + k / 60.0, Engine::TouchPhase::Moved, finger, 0);
    }
    std::sort(replay->events.begin(), replay->events.end(),
              [](const Replay::Event& a, const Replay::Event& b) { return a.frame < b.frame; });
    // Through the file format too.
    Replay decoded;
    std::string why;
    ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(*replay), decoded, why)) << why;

    const RoundResult r = ReplayRunner::Play(std::make_shared<Replay>(decoded));
    SCOPED_TRACE(RoundResultJson(r));
    EXPECT_EQ(r.outcome, "win");
    // All 6 + 6 tiles are hit perfectly, and the score of 1200 below comes to 100 for each.
    EXPECT_EQ(r.perfect, 12);
    EXPECT_EQ(r.miss, 0);
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(r.score, 1200);
}

// A replay is tied to its chart by a hash. The unchanged chart is accepted first, which shows that
// the later refusal comes from the moved tile and not from the replay itself.
TEST_F(ReplayTest, AReplayOfAChangedChartIsRefused) {
    ASSERT_EQ(Autoplay(PlayMode::Normal).outcome, "win");
    const auto replay = ReplayStore::Last();
    ASSERT_TRUE(replay);
    int id = -1;
    std::string why;
    EXPECT_EQ(ReplayRunner::CheckPlayable(*replay, id, why), ReplayRunner::Check::Playable) << why;

    // One tile moved a little to the side.
    SongInfo& song = *SongData::Instance().Find(kSong);
    // A shift of 0.01 in a single value must already change the hash.
    song.spawnPosition[3] += 0.01f;
    EXPECT_EQ(ReplayRunner::CheckPlayable(*replay, id, why), ReplayRunner::Check::OtherChart);
    EXPECT_NE(why.find("another chart"), std::string::npos) << why;
    // Playing a refused replay reports "error" as its outcome and must not leave a playback
    // active, or later rounds would be driven by it.
    const RoundResult r = ReplayRunner::Play(replay);
    EXPECT_EQ(r.outcome, "error");
    EXPECT_FALSE(ReplayPlayback::Active());

    // The stored replay is const and shared, so the song id is changed in a copy.
    Replay elsewhere = *replay;
    elsewhere.songId = 100000;
    EXPECT_EQ(ReplayRunner::CheckPlayable(elsewhere, id, why), ReplayRunner::Check::NoSong);
}

// ---- The file

Replay SmallReplay() {
    Replay r;
    r.seed = 0x1234567890abcdefull;
    r.songId = 3;
    r.songName = "Willow Road";
    r.chartHash = 0xfeedface12345678ull;
    r.mode = PlayMode::Hard;
    r.screenWidth = 540;
    r.screenHeight = 960;
    r.settings = {{"Sensitive", 2.1f}, {"MusicAdjustment", -0.04f}};
    // Equal steps in a row, then uneven ones, so the format has to bring back both repeated and
    // odd frame times bit for bit.
    r.frames = {1.0 / 60, 1.0 / 60, 1.0 / 60, 0.016712, 0.0169, 1.0 / 144};
    Replay::Event e;
    e.frame = 1;
    e.input.kind = Kind::Pointer;
    e.input.source = Engine::TouchSource::Mouse;
    e.input.phase = Engine::TouchPhase::Began;
    e.input.deviceId = 7;
    // 270.25 is 4324 sixteenths, so this position lies on the grid that the next event's position
    // misses.
    e.input.position = {270.25f, 480.f};
    e.input.time = 0.0123;
    r.events.push_back(e);
    // The same variable is changed and added again, so the second event keeps the mouse source,
    // device 7 and time of the first; the decoding test reads those back from it.
    e.frame = 2;
    e.input.phase = Engine::TouchPhase::Moved;
    e.input.position = {271.3333f, 478.5f};  // not on the sixteenth grid: kept as it is
    r.events.push_back(e);
    Replay::Event key;
    key.frame = 3;
    key.input.kind = Kind::Key;
    key.input.key = "F11";
    r.events.push_back(key);
    Replay::Event aim;
    // The last of the six frames, numbered from 0; an event needs a frame that the tape has.
    aim.frame = 5;
    aim.input.kind = Kind::Aim;
    aim.input.axis = Engine::AimSource::Gamepad;
    aim.input.value = -0.75f;
    r.events.push_back(aim);
    r.ending = Replay::Ending::Lose;
    r.result = {1234, 2, 17, 10, 3, 1, 3};
    r.recordedAt = 1'798'000'000;
    return r;
}

// Sends SmallReplay through Encode and Decode and compares the copy with the source. Frame times,
// positions and axis values must match exactly; only the event time is allowed a millionth of a
// second of difference.
TEST(ReplayFileTest, EncodesAndDecodesEveryFieldExactly) {
    const Replay r = SmallReplay();
    Replay back;
    std::string why;
    ASSERT_TRUE(ReplayFile::Decode(ReplayFile::Encode(r), back, why)) << why;
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.songName, r.songName);
    EXPECT_EQ(back.chartHash, r.chartHash);
    EXPECT_EQ(back.mode, r.mode);
    EXPECT_EQ(back.screenWidth, 540);
    ASSERT_EQ(back.settings.size(), 2u);
    EXPECT_EQ(back.settings[1].value, -0.04f);
    // The sizes are asserted first, because the lines after them index both lists.
    ASSERT_EQ(back.frames.size(), r.frames.size());
    for (size_t i = 0; i < r.frames.size(); ++i) EXPECT_EQ(back.frames[i], r.frames[i]) << i;
    ASSERT_EQ(back.events.size(), r.events.size());
    EXPECT_EQ(back.events[0].input.position.x, 270.25f);
    EXPECT_EQ(back.events[1].input.position.x, 271.3333f);
    EXPECT_EQ(back.events[1].input.source, Engine::TouchSource::Mouse);
    EXPECT_EQ(back.events[1].input.deviceId, 7);
    EXPECT_NEAR(back.events[0].input.time, 0.0123, 1e-6);
    EXPECT_EQ(back.events[2].input.key, "F11");
    EXPECT_EQ(back.events[3].frame, 5u);
    EXPECT_EQ(back.events[3].input.axis, Engine::AimSource::Gamepad);
    EXPECT_EQ(back.events[3].input.value, -0.75f);
    EXPECT_EQ(back.ending, Replay::Ending::Lose);
    EXPECT_EQ(back.result.coins, 17);
    EXPECT_EQ(back.result.miss, 3);
}

// Re-signs a payload, so that a test reaches the checks behind the checksum.
std::string Resigned(std::string file) {
    // The payload starts after an 18-byte header, and the checksum covers the payload alone.
    const std::string payload = file.substr(18);
    // The usual CRC-32, worked bit by bit: start with all ones, use the reflected polynomial,
    // invert at the end. It is written out here so the test doesn't lean on the code it checks.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : payload) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xFFFFFFFFu;
    const auto size = static_cast<uint32_t>(payload.size());
    // The payload size fills bytes 10 to 13 and the checksum bytes 14 to 17, right up to the
    // payload.
    std::memcpy(file.data() + 10, &size, 4);
    std::memcpy(file.data() + 14, &c, 4);
    return file;
}

TEST(ReplayFileTest, ABadFileIsRefusedWithItsReason) {
    const std::string good = ReplayFile::Encode(SmallReplay());
    std::string flipped = good;
    // Changes one bit in the middle and leaves the length alone, so only the checksum can notice
    // it.
    flipped[good.size() / 2] ^= 0x20;
    std::string version = good;
    // Byte 8 holds the format number, which the message must name.
    version[8] = 9;
    // A payload that claims a billion events, correctly signed.
    std::string huge = good.substr(0, good.size() - 1);
    huge += std::string("\xff\xff\xff\xff\x0f", 5);
    // Each reason is a part of the expected message, so a case also fails when the file is refused
    // by the wrong check. The last two are signed again, otherwise the size or checksum check
    // would stop them before the check they are meant for.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a Tamboro replay"},
        {"another file", "PK\x03\x04 not a replay at all, just some bytes", "not a Tamboro replay"},
        {"cut short", good.substr(0, good.size() - 7), "cut or padded"},
        {"one bit flipped", flipped, "checksum"},
        {"a later format", version, "format 9"},
        {"an absurd count", Resigned(huge), "damaged"},
        {"trailing bytes", Resigned(good + "xyz"), "after its last event"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Replay out;
        std::string why;
        EXPECT_FALSE(ReplayFile::Decode(c.bytes, out, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // Every cut of a good file is refused, none crashes.
    for (size_t n = 0; n < good.size(); ++n) {
        Replay out;
        std::string why;
        EXPECT_FALSE(ReplayFile::Decode(good.substr(0, n), out, why)) << n;
    }
}

// Keeps one best replay, then enough ordinary rounds of another song to push old files out, and
// checks that only the ordinary ones are dropped.
TEST_F(ReplayTest, TheLastFiftyRoundsAreKeptAndEveryBestBesides) {
    Replay r = SmallReplay();
    r.songId = 1;
    ReplayStore::Keep(r, true);  // a best of song 1, hard
    // Taken before the song id changes, because the path is worked out from the replay passed in.
    const fs::path best = ReplayStore::BestFile(r);
    r.songId = 2;
    // Scores run from 0 to kRecentKept + 4. Keeping the last kRecentKept of them leaves 5 as the
    // oldest, and the list runs from oldest to newest.
    for (int k = 0; k < ReplayStore::kRecentKept + 5; ++k) {
        r.result.score = k;
        ReplayStore::Keep(r, false);
    }
    const auto recent = ReplayStore::RecentFiles();
    ASSERT_EQ(recent.size(), static_cast<size_t>(ReplayStore::kRecentKept));
    // The oldest went; the newest is the last round's.
    EXPECT_EQ(FromDisk(recent.front())->result.score, 5);
    EXPECT_EQ(FromDisk(recent.back())->result.score, ReplayStore::kRecentKept + 4);
    ASSERT_TRUE(fs::exists(best));
    EXPECT_EQ(FromDisk(best)->songId, 1);
    // No temporary file is left behind.
    for (const auto& e : fs::directory_iterator(ReplayStore::Folder()))
        EXPECT_EQ(e.path().extension(), ".tbr") << e.path();
}

// ---- The command line

std::string RunGame(const std::vector<std::string>& args, int& code, std::string* out = nullptr) {
    ::Testing::Child child(::Testing::GameBinary(), args);
    // Waits up to 240 s for the process to end before its output is read, so the text is complete.
    code = child.Wait(240.0);
    if (out) *out = child.Stdout();
    return child.Stderr();
}

// Records a round in one process and replays it in others, all on the same data folder. The
// playback has to print the same round and balance; a damaged file and a replay of another chart
// must end with different exit codes, 6 and 7, and their own messages.
TEST(ReplayCommandLine, PlaysAKeptRoundAgainAndRefusesABadFileOrAnotherChart) {
    Engine::Testing::TempDir dir("replay_cli");
    const std::string data = (dir.Path() / "data").string();
    int code = 0;
    std::string played, replayed;
    RunGame({"--headless", "--data-dir", data, "--play-song", "0", "--autoplay", "--result-json", "--log-level", "error"},
        code, &played);
    ASSERT_EQ(code, 0);
    std::vector<fs::path> files;
    // Only names starting with "round-" count, as a round with a best score leaves a second file
    // in this folder.
    for (const auto& e : fs::directory_iterator(fs::path(data) / "replays"))
        if (e.path().filename().string().rfind("round-", 0) == 0) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);

    const std::string err = RunGame({"--headless", "--data-dir", data, "--replay", files[0].string(), "--result-json",
                                 "--log-level", "error"},
                                code, &replayed);
    EXPECT_EQ(code, 0) << err;
    // The same round line, and the balance the first run left (a replay pays nothing).
    const auto field = [](const std::string& out, const char* from, const char* to) {
        // Searches from the end, so the last report printed is used, and cuts the text from one
        // key up to the next mark. A missing key gives "(none)".
        const auto a = out.rfind(from);
        return a == std::string::npos ? std::string("(none)") : out.substr(a, out.find(to, a) - a);
    };
    // Makes sure the first run really printed a win; otherwise two missing reports would compare
    // as equal.
    ASSERT_NE(played.rfind("\"outcome\":\"win\""), std::string::npos) << played;
    // Stops before "songSeconds", so the length of the run isn't compared.
    EXPECT_EQ(field(replayed, "\"outcome\"", "\"songSeconds\""), field(played, "\"outcome\"", "\"songSeconds\""));
    EXPECT_EQ(field(replayed, "\"balance\"", ","), field(played, "\"balance\"", ","));

    std::string bytes;
    {
        std::ifstream in(files[0], std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    const fs::path bad = dir.Path() / "bad.tbr";
    // The temporary stream closes at the end of the statement, so the half file is fully written
    // before the game opens it.
    std::ofstream(bad, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    std::string msg = RunGame({"--headless", "--data-dir", data, "--replay", bad.string()}, code);
    EXPECT_EQ(code, 6);
    EXPECT_NE(msg.find("tamboro: replay " + bad.string() + " is not played: it is cut"), std::string::npos) << msg;

    Replay other;
    std::string why;
    ASSERT_TRUE(ReplayFile::Decode(bytes, other, why)) << why;
    // One changed bit is enough to name another chart. Save writes a valid file around it, so the
    // refusal comes from the chart check and not from the checksum.
    other.chartHash ^= 1;
    const fs::path changed = dir.Path() / "changed.tbr";
    ASSERT_TRUE(ReplayFile::Save(changed, other, why)) << why;
    msg = RunGame({"--headless", "--data-dir", data, "--replay", changed.string()}, code);
    EXPECT_EQ(code, 7);
    EXPECT_NE(msg.find("is not played: it was recorded on another chart"), std::string::npos) << msg;
}

}  // namespace

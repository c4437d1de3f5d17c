/*
 * Starts a song's round, runs frames until it is over and reports it as a struct, a JSON line or
 * an exit code. RunRound wraps PlayRound, which calls StartRound once and then, after each frame,
 * RoundWatch::AfterFrame. The watch adds a recorder for the play scene and copies the figures out
 * when an outcome appears. StartRound passes the song through the preferences and the bot's orders
 * through AutoPlaySettings, so both must be written before the scene loads.
 */
#include "app/round_runner.h"

#include <fmt/format.h>

#include <cstdio>

#include "audio/audio_manager.h"
#include "data/catalog_error.h"
#include "data/save_keys.h"
#include "data/scene_index.h"
#include "data/song_data.h"
#include "foundation/scene_lookup.h"
#include "gameplay/auto_player.h"
#include "gameplay/game_controller.h"
#include "gameplay/replay_tape.h"
#include "gameplay/round_recorder.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/storage/prefs.h"
#include "play_screen/ui_controller.h"

namespace {
constexpr int kPlayScene = static_cast<int>(SceneIndex::Play);
// Time for loading, the bot's taps, the coin run and the outcome panel, beyond the song itself.
constexpr double kSlackSeconds = 120.0;

// Takes and returns the result by value, so the song id and mode filled in earlier stay in the
// error report.
RoundResult Fail(RoundResult r, std::string why) {
    r.outcome = "error";
    r.error = std::move(why);
    Engine::Log::Error("Round: " + r.error);
    return r;
}

template <class T>
T* InActiveScene() {
    return Engine::SceneManager::GetActiveScene().FindComponent<T>(false);
}
}  // namespace

const char* ModeName(PlayMode mode) {
    switch (mode) {
        case PlayMode::Hard: return "hard";
        case PlayMode::Endless: return "endless";
        case PlayMode::Normal: break;
    }
    return "normal";
}

// Refs let the watch outlive the scene it follows: once the recorder is gone the Ref reads as
// empty and the next play scene gets a new one.
struct RoundWatch::Watched {
    Engine::Ref<RoundRecorder> recorder;
    Engine::Ref<GameController> controller;
    bool counted = false;
};

RoundWatch::RoundWatch() : watched(std::make_unique<Watched>()) {}
// Defined here, where Watched is complete, because unique_ptr's deleter needs the full type.
RoundWatch::~RoundWatch() = default;

namespace {
// Either pointer may be null; the fields it would supply then keep what r held.
void Fill(RoundResult& r, const RoundRecorder* recorder, const GameController* controller) {
    if (recorder) {
        r.perfect = recorder->perfect;
        r.great = recorder->great;
        r.good = recorder->good;
        r.miss = recorder->miss;
        r.loops = static_cast<int>(recorder->speedUps.size());
        r.songSeconds = recorder->songSeconds;
        r.frames = recorder->framesPlayed;
        r.outcome = recorder->outcome == RoundRecorder::Outcome::Win    ? "win"
                    : recorder->outcome == RoundRecorder::Outcome::Lose ? "lose"
                                                                        : "none";
    }
    if (controller) {
        // IsLoop is asked first, so a round for which both tests hold is reported as endless.
        r.mode = controller->IsLoop() ? "endless" : controller->IsHard() ? "hard" : "normal";
        if (controller->songInfo) r.songId = controller->songInfo->id;
        const RoundModel& round = controller->Round();
        r.livesLeft = round.Lives();
        r.score = round.Score();
        r.stars = round.Stars();
        r.coins = round.Coins();
    }
}
}  // namespace

void RoundWatch::AfterFrame() {
    Watched& w = *watched;
    if (!w.recorder && Engine::SceneManager::GetActiveScene().buildIndex == kPlayScene) {
        if (GameController* gc = InActiveScene<GameController>()) {
            auto& r = Engine::SceneObject::Create("RoundRecorder").AddComponent<RoundRecorder>();
            r.gameController = gc;
            w.recorder = &r;
            w.controller = gc;
            w.counted = false;
        }
    }
    // The outcome stays set on later frames; counted keeps one round from being added to ended
    // again.
    if (!w.recorder || w.counted) return;
    if (w.recorder->outcome == RoundRecorder::Outcome::None) return;
    // Read at the end, while the play scene and its HUD are still there.
    last = RoundResult{};
    Fill(last, w.recorder.Get(), w.controller.Get());
    w.counted = true;
    ++ended;
}

bool RoundWatch::Current(RoundResult& out) const {
    const Watched& w = *watched;
    // out is left alone on false; PlayRound relies on it to keep the result that StartRound
    // prepared.
    if (!w.recorder) return false;
    out = RoundResult{};
    Fill(out, w.recorder.Get(), w.controller.Get());
    return true;
}

int RoundWatch::CurrentLoops() const {
    const Watched& w = *watched;
    return w.recorder ? static_cast<int>(w.recorder->speedUps.size()) : 0;
}

// All checks come before the first write to the preferences or the bot's settings, so a refused
// round leaves those as they were.
bool StartRound(const RoundRequest& request, RoundResult& result) {
    result.songId = request.songId;
    result.mode = ModeName(request.mode);
    SongInfo* song = nullptr;
    try {
        song = SongData::Instance().Find(request.songId);
    } catch (const std::exception& e) {
        result = Fail(result, e.what());
        return false;
    }
    if (!song) {
        result = Fail(result, fmt::format("there is no song {}", request.songId));
        return false;
    }
    if (!song->LoadChart()) {
        result = Fail(result, fmt::format("the chart of song {} cannot be played: {}", request.songId,
                                          song->ChartError()->what()));
        return false;
    }
    if (!AudioManager::CanPlaySong(*song)) {
        result = Fail(result,
                      fmt::format("the audio of song {} ({}) cannot be played", request.songId, song->audioClip));
        return false;
    }
    if (!Engine::SceneManager::IsRegistered(kPlayScene)) {
        result = Fail(result, "the play scene is not registered");
        return false;
    }
    // As a song entry's play button does: the song becomes the current one, then the play
    // scene loads behind the cover.
    Engine::Prefs::SetInt(SaveKeys::currentSong, request.songId);
    AutoPlaySettings& bot = AutoPlaySettings::Current();
    bot.enabled = request.autoplay;
    bot.mode = request.mode;
    if (UIController* ui = GameCommon::FindInLoadedScenes<UIController>())
        ui->PlaySong();
    else
        Engine::SceneManager::LoadSceneAsync(kPlayScene);
    return true;
}

RoundResult PlayRound(const RoundRequest& request) {
    RoundResult result;
    if (!StartRound(request, result)) return result;
    // Not null: StartRound has just found the same id.
    const SongInfo* song = SongData::Instance().Find(request.songId);

    const auto step = request.stepFrame ? request.stepFrame : [] { ReplayPlayback::StepHeadless(1.0 / 60.0); };
    // One pass more than the loops asked for gives the limit some room. With 3 loops and a
    // noteLength of 90000 ms the deadline is 90 * 4 + 120 = 480 seconds from now; a normal round
    // gets 210.
    const int passes = request.mode == PlayMode::Endless ? request.loops + 1 : 1;
    const double songSeconds = static_cast<double>(song->noteLength) / 1000.0;
    const double deadline = Engine::Time::time() + songSeconds * passes + kSlackSeconds;
    RoundWatch watch;
    long frames = 0;
    std::string outcome;
    for (;;) {
        step();
        ++frames;
        watch.AfterFrame();
        // Asked before the stop tests, so a win or loss in the same frame as a stop request is
        // reported as the win or loss.
        if (watch.AnyEnded()) break;
        // A round stopped from outside keeps what quitting it keeps.
        if ((request.mode == PlayMode::Endless && watch.CurrentLoops() >= request.loops) ||
            (request.shouldStop && request.shouldStop())) {
            outcome = "stopped";
            // A stop can come while the scene is still loading, and then there is no controller to
            // quit.
            if (GameController* gc = InActiveScene<GameController>()) gc->QuitRound();
            break;
        }
        if ((request.maxFrames > 0 && frames >= request.maxFrames) ||
            (request.maxFrames <= 0 && Engine::Time::time() > deadline)) {
            outcome = "timeout";
            break;
        }
    }
    // Each way out of the loop passes here, so the bot does not stay enabled for a later round.
    AutoPlaySettings::Current().enabled = false;
    if (watch.AnyEnded())
        result = watch.Last();
    else
        watch.Current(result);
    // Set after Current, which fills in the recorder's own outcome, such as "none" for a round cut
    // short.
    if (!outcome.empty()) result.outcome = outcome;
    result.songId = request.songId;
    result.mode = ModeName(request.mode);
    // Counts steps of this loop, loading included, and replaces the recorder's framesPlayed.
    result.frames = frames;
    return result;
}

std::string RoundResultJson(const RoundResult& r) { return "{" + RoundResultFields(r) + "}"; }

std::string RoundResultFields(const RoundResult& r) {
    std::string line = fmt::format(
        "\"outcome\":\"{}\",\"song\":{},\"mode\":\"{}\",\"score\":{},\"stars\":{},\"coins\":{},\"perfect\":{},"
        "\"great\":{},\"good\":{},\"miss\":{},\"livesLeft\":{},\"loops\":{},\"songSeconds\":{:.3f},\"frames\":{},"
        "\"saved\":{}",
        r.outcome, r.songId, r.mode, r.score, r.stars, r.coins, r.perfect, r.great, r.good, r.miss, r.livesLeft,
        r.loops, r.songSeconds, r.frames, r.saved);
    if (!r.error.empty()) {
        std::string escaped;
        // Quotes and backslashes get a backslash, and control characters are dropped, since JSON
        // allows none raw in a string. Without the cast a signed char would make UTF-8 bytes
        // negative and drop them too.
        for (char c : r.error) {
            if (c == '"' || c == '\\') escaped += '\\';
            if (static_cast<unsigned char>(c) >= 0x20) escaped += c;
        }
        line += fmt::format(",\"error\":\"{}\"", escaped);
    }
    return line;
}

int RunRound(const RoundRequest& request) {
    RoundResult result = PlayRound(request);
    // The round's last writes go to the disk now, so the line can say whether they arrived.
    Engine::Prefs::CommitFrame();
    result.saved = Engine::Prefs::AllSaved();
    if (request.printJson) {
        std::fputs((RoundResultJson(result) + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    // A lost or stopped round counts as played, so 0; saved does not affect the code.
    return result.outcome == "win" || result.outcome == "lose" || result.outcome == "stopped" ? 0 : 1;
}

#include "app/round_runner.h"

#include <fmt/format.h>

#include <cstdio>

#include "audio/audio_manager.h"
#include "data/save_keys.h"
#include "data/scene_index.h"
#include "data/song_data.h"
#include "foundation/scene_lookup.h"
#include "gameplay/auto_player.h"
#include "gameplay/game_controller.h"
#include "play_screen/ui_controller.h"
#include "gameplay/round_recorder.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/storage/prefs.h"

namespace {
constexpr int kPlayScene = static_cast<int>(SceneIndex::Play);
// Time for loading, the bot's taps, the coin run and the outcome panel, beyond the song itself.
constexpr double kSlackSeconds = 120.0;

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

RoundResult PlayRound(const RoundRequest& request) {
    RoundResult result;
    result.songId = request.songId;
    result.mode = ModeName(request.mode);
    SongInfo* song = nullptr;
    try {
        song = SongData::Instance().Find(request.songId);
    } catch (const std::exception& e) {
        return Fail(result, e.what());
    }
    if (!song) return Fail(result, fmt::format("there is no song {}", request.songId));
    if (!AudioManager::CanPlaySong(*song))
        return Fail(result, fmt::format("the audio of song {} ({}) cannot be played", request.songId, song->audioClip));
    if (!Engine::SceneManager::IsRegistered(kPlayScene)) return Fail(result, "the play scene is not registered");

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

    const auto step = request.stepFrame ? request.stepFrame : [] { Engine::World::Step(1.0 / 60.0); };
    const int passes = request.mode == PlayMode::Endless ? request.loops + 1 : 1;
    const double songSeconds = static_cast<double>(song->noteLength) / 1000.0;
    const double deadline = Engine::Time::time() + songSeconds * passes + kSlackSeconds;
    Engine::Ref<RoundRecorder> recorder;
    Engine::Ref<GameController> controller;
    for (;;) {
        step();
        ++result.frames;
        if (!recorder && Engine::SceneManager::GetActiveScene().buildIndex == kPlayScene) {
            if (GameController* gc = InActiveScene<GameController>()) {
                controller = gc;
                auto& r = Engine::SceneObject::Create("RoundRecorder").AddComponent<RoundRecorder>();
                r.gameController = gc;
                recorder = &r;
            }
        }
        if (recorder) {
            if (recorder->outcome == RoundRecorder::Outcome::Win) {
                result.outcome = "win";
                break;
            }
            if (recorder->outcome == RoundRecorder::Outcome::Lose) {
                result.outcome = "lose";
                break;
            }
            if (request.mode == PlayMode::Endless && static_cast<int>(recorder->speedUps.size()) >= request.loops) {
                result.outcome = "stopped";
                if (controller) controller->QuitRound();
                break;
            }
        }
        if (request.shouldStop && request.shouldStop()) {
            result.outcome = "stopped";
            if (controller) controller->QuitRound();
            break;
        }
        if ((request.maxFrames > 0 && result.frames >= request.maxFrames) ||
            (request.maxFrames <= 0 && Engine::Time::time() > deadline)) {
            result.outcome = "timeout";
            break;
        }
    }
    bot.enabled = false;
    if (recorder) {
        result.perfect = recorder->perfect;
        result.great = recorder->great;
        result.good = recorder->good;
        result.miss = recorder->miss;
        result.loops = static_cast<int>(recorder->speedUps.size());
        result.songSeconds = recorder->songSeconds;
    }
    if (GameController* gc = InActiveScene<GameController>()) {
        const RoundModel& round = gc->Round();
        result.livesLeft = round.Lives();
        result.score = round.Score();
        result.stars = round.Stars();
        result.coins = round.Coins();
    }
    return result;
}

std::string RoundResultJson(const RoundResult& r) {
    std::string line = fmt::format(
        "{{\"outcome\":\"{}\",\"song\":{},\"mode\":\"{}\",\"score\":{},\"stars\":{},\"coins\":{},\"perfect\":{},"
        "\"great\":{},\"good\":{},\"miss\":{},\"livesLeft\":{},\"loops\":{},\"songSeconds\":{:.3f},\"frames\":{},"
        "\"saved\":{}",
        r.outcome, r.songId, r.mode, r.score, r.stars, r.coins, r.perfect, r.great, r.good, r.miss, r.livesLeft,
        r.loops, r.songSeconds, r.frames, r.saved);
    if (!r.error.empty()) {
        std::string escaped;
        for (char c : r.error) {
            if (c == '"' || c == '\\') escaped += '\\';
            if (static_cast<unsigned char>(c) >= 0x20) escaped += c;
        }
        line += fmt::format(",\"error\":\"{}\"", escaped);
    }
    return line + "}";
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
    return result.outcome == "win" || result.outcome == "lose" || result.outcome == "stopped" ? 0 : 1;
}

/*
 * Plays a recorded round again and tells whether it came out the same. Play first has
 * CheckPlayable find the song and compare charts, then arms the tape, runs the round through
 * PlayRound and stops the tape; the result can then go to SameAsRecorded. The tape is shared state
 * held by ReplayPlayback, so it has to be armed before the round starts and stopped when watching
 * ends.
 */
#include "app/replay_runner.h"

#include <fmt/format.h>

#include "data/song_data.h"
#include "foundation/scene_lookup.h"
#include "play_screen/ui_controller.h"
#include "gameplay/replay_tape.h"
#include "platform/core/log.h"

namespace ReplayRunner {
namespace {
// Frames the round may take past the tape's end to post the outcome it reached in its last one.
constexpr int kSettleFrames = 5;
}  // namespace

// songId is written as soon as the song is found, so it is also set for OtherChart; after NoSong
// it is unchanged.
Check CheckPlayable(const Replay& replay, int& songId, std::string& why) {
    const SongInfo* song = nullptr;
    try {
        SongData& songs = SongData::Instance();
        if (replay.songKey.empty()) {
            song = songs.Find(replay.songId);
        } else {
            for (const SongInfo& s : songs.songInfos)
                if (s.importKey == replay.songKey) song = &s;
        }
    } catch (const std::exception& e) {
        // An exception from the catalog becomes NoSong with its own text, so callers get a reason
        // instead of a throw.
        why = e.what();
        return Check::NoSong;
    }
    if (!song || song->isMissing) {
        why = fmt::format("its song \"{}\" ({}) is not in this game", replay.songName,
                          replay.songKey.empty() ? std::to_string(replay.songId) : "imported " + replay.songKey);
        return Check::NoSong;
    }
    songId = song->id;
    const std::uint64_t here = song->ChartHash();
    if (here != replay.chartHash) {
        why = fmt::format("it was recorded on another chart of \"{}\" (chart {:016x}, this game's is {:016x})",
                          song->songName, replay.chartHash, here);
        return Check::OtherChart;
    }
    return Check::Playable;
}

RoundResult Play(std::shared_ptr<const Replay> replay, std::function<void()> stepFrame,
                 std::function<bool()> shouldStop) {
    RoundResult result;
    int songId = 0;
    std::string why;
    if (!replay || CheckPlayable(*replay, songId, why) != Check::Playable) {
        result.error = replay ? "the replay cannot be played: " + why : "no replay";
        Engine::Log::Error("Replay: " + result.error);
        return result;
    }
    // A won or lost tape gets five more polls after its end and stops at the sixth, when after is
    // 6; one that was left stops at the first.
    const bool settles = replay->ending != Replay::Ending::Left;
    ReplayPlayback::Arm(replay);
    RoundRequest request;
    request.songId = songId;
    request.mode = replay->mode;
    // The tape decides when the round ends, not a count of passes.
    request.loops = 1'000'000;
    request.autoplay = false;
    request.printJson = false;
    request.stepFrame = std::move(stepFrame);
    // A limit above 0 also replaces PlayRound's clock limit, which would be huge with this loop
    // count. A tape of 7200 frames gets 10800, one spare minute at 60 fps.
    request.maxFrames = static_cast<long>(replay->frames.size()) + 60 * 60;
    int after = 0;
    request.shouldStop = [&] {
        if (shouldStop && shouldStop()) return true;
        if (!ReplayPlayback::Done()) return false;
        // A round won or lost in its last frame has ended by now; one that was left is left here.
        return !settles || ++after > kSettleFrames;
    };
    result = PlayRound(request);
    ReplayPlayback::Stop();
    return result;
}

bool SameAsRecorded(const Replay& replay, const RoundResult& r, std::string& why) {
    // Ending::Left maps to "stopped", the outcome PlayRound gives a round ended by shouldStop.
    const char* outcome = replay.ending == Replay::Ending::Win    ? "win"
                          : replay.ending == Replay::Ending::Lose ? "lose"
                                                                  : "stopped";
    const Replay::Result& e = replay.result;
    const struct {
        const char* what;
        int recorded, played;
    } fields[] = {{"score", e.score, r.score},       {"stars", e.stars, r.stars}, {"coins", e.coins, r.coins},
                  {"perfect", e.perfect, r.perfect}, {"great", e.great, r.great}, {"good", e.good, r.good},
                  {"miss", e.miss, r.miss}};
    if (r.outcome != outcome) {
        why = fmt::format("it ended \"{}\" where the round ended \"{}\"", r.outcome, outcome);
        return false;
    }
    // The table's order decides which difference is named; a timeout or error never gets here,
    // since its outcome matches none of the three.
    for (const auto& f : fields) {
        if (f.recorded != f.played) {
            why = fmt::format("its {} is {} where the round's was {}", f.what, f.played, f.recorded);
            return false;
        }
    }
    return true;
}

void LeaveWatching() {
    ReplayPlayback::Stop();
    if (UIController* ui = GameCommon::FindInLoadedScenes<UIController>()) ui->LoadMenu();
}

}  // namespace ReplayRunner

#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/round_runner.h"
#include "data/replay_file.h"

// `tamboro --replay FILE`: the replay's round played again through the play scene, the frame
// loop and the input queue, with nothing paid or stored.
namespace ReplayRunner {

enum class Check { Playable, NoSong, OtherChart };
// Whether this game can play the replay: its song is here and its chart is the same. songId is
// the song's id here (an imported song is found by its key); `why` says what is wrong.
Check CheckPlayable(const Replay& replay, int& songId, std::string& why);

// Plays it to the end of its tape. stepFrame runs one pass of the frame loop (headless steps
// when unset); shouldStop ends it early as closing the window does.
RoundResult Play(std::shared_ptr<const Replay> replay, std::function<void()> stepFrame = {},
                 std::function<bool()> shouldStop = {});

// The round ended as recorded: outcome, score, stars, coins and every judgement count; else
// `why` names the first difference.
bool SameAsRecorded(const Replay& replay, const RoundResult& result, std::string& why);

// Leaves a replay being watched in the game: its input stops and the menu opens.
void LeaveWatching();

}  // namespace ReplayRunner

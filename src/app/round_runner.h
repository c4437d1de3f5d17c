#pragma once
#include <functional>
#include <memory>
#include <string>

#include "data/save_data.h"

// One round of a song played to its end, for `tamboro --play-song`: the play scene opens as
// from the menu, the bot (when asked) presses the real buttons and plays, and the outcome comes
// back as one JSON line. The world must be booted with the persistent managers in place and the
// play scene registered, as the game's boot flow leaves it.
struct RoundRequest {
    int songId = 0;
    PlayMode mode = PlayMode::Normal;
    // Endless mode: the round stops once this many loop markers have been taken.
    int loops = 3;
    bool autoplay = true;
    // Prints the result line on stdout.
    bool printJson = true;
    // Runs one frame; a headless 60 fps step when unset.
    std::function<void()> stepFrame;
    // Gives up after this many frames; 0 picks a limit from the song's length.
    long maxFrames = 0;
    // Asked after every frame; true ends the round as quitting it would ("stopped").
    std::function<bool()> shouldStop;
};

struct RoundResult {
    // "win", "lose", "stopped" (endless after its loops, or stopped from outside: left as quitting
    // leaves it), or "timeout" and "error" when the round could not be played to an end.
    std::string outcome = "error";
    int songId = 0;
    std::string mode = "normal";
    int score = 0;
    int stars = 0;
    int coins = 0;
    int perfect = 0;
    int great = 0;
    int good = 0;
    int miss = 0;
    int livesLeft = 0;
    int loops = 0;
    double songSeconds = 0.0;
    long frames = 0;
    // Everything the run wrote is in the store on disk (false on a full disk or a read-only store).
    bool saved = true;
    std::string error;
};

// Follows the rounds of a run from outside, frame by frame, wherever they were started (a song
// entry, a replay, --play-song): it gives each play scene a recorder and keeps the result of the
// last round that reached its end. Call AfterFrame after every frame.
class RoundWatch {
public:
    RoundWatch();
    ~RoundWatch();
    RoundWatch(const RoundWatch&) = delete;
    RoundWatch& operator=(const RoundWatch&) = delete;

    void AfterFrame();
    // A round has ended (won or lost) since the watch began; `Last` holds it.
    bool AnyEnded() const { return ended > 0; }
    int RoundsEnded() const { return ended; }
    const RoundResult& Last() const { return last; }
    // The round of the current play scene, as far as it went (outcome "none" while it runs);
    // false when no play scene is up.
    bool Current(RoundResult& out) const;
    // Endless passes completed in the current round.
    int CurrentLoops() const;

private:
    struct Watched;
    std::unique_ptr<Watched> watched;
    RoundResult last;
    int ended = 0;
};

// Starts a round as a song entry's play button does: the song becomes the current one, the bot
// is told whether to play, and the play scene loads behind the cover. False, with result.error
// set, when the song or the play scene does not exist.
bool StartRound(const RoundRequest& request, RoundResult& result);

RoundResult PlayRound(const RoundRequest& request);
std::string RoundResultJson(const RoundResult& result);
// The round's fields without the braces, to join into a larger JSON object.
std::string RoundResultFields(const RoundResult& result);
// PlayRound, then the JSON line when asked. 0 when the round reached an outcome, 1 otherwise.
int RunRound(const RoundRequest& request);
const char* ModeName(PlayMode mode);

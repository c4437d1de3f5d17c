#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// `tamboro --script FILE`: plays a written list of commands against the running game, one a line,
// through the same input queue as the mouse and touch, so that a flow can be tested end to end
// and a player's report replayed. A failing command stops the script with one line naming the
// file and line.
//
//   wait S                  S seconds of game time
//   wait-for NAME [S]       until the control or panel NAME is visible (at most S s, default 30)
//   tap NAME                press and release at the centre of a visible control
//   tap X Y                 press and release at screen pixels (origin top-left, as in a screenshot)
//   double-tap NAME         two taps on the same spot, one frame apart
//   drag X1 Y1 X2 Y2 S      press, slide over S seconds, release
//   key KEY                 press and release a key by its SDL name (Escape, Space, Left, F11)
//   expect NAME             NAME is visible now
//   expect-not NAME         NAME is not visible now
//   expect-balance N        the player has N coins
//   screenshot PATH         the current frame as PNG
//   autoplay on|off         rounds that start from now on are played by the bot (or not)
//   # ...                   a comment; blank lines are skipped
class ScriptPlayer {
public:
    struct Command {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
    };

    // Reads and checks every line before anything runs. False with the reason ("FILE:LINE: ...").
    bool Load(const std::string& path, std::string& error);
    bool Parse(std::string_view text, std::string name, std::string& error);

    // Where `expect-balance` reads the player's coins.
    std::function<int()> balance;

    // Runs before every frame: carries out the commands that are due, until one has to wait.
    void BeforeFrame();
    bool Finished() const { return done || failed; }
    bool Failed() const { return failed; }
    // "FILE:LINE: what went wrong".
    const std::string& Failure() const { return failure; }
    // Stops the script from outside (the run ended first); it counts as failed at its current line.
    void Abort(std::string_view why);
    const std::vector<Command>& Commands() const { return commands; }

private:
    enum class Phase { Start, Running };
    // Runs one step of the current command; true when it is complete.
    bool Step(const Command& c);
    void Fail(const Command& c, std::string_view why);

    std::string name;
    std::vector<Command> commands;
    size_t next = 0;
    Phase phase = Phase::Start;
    // State of the command in progress.
    double startedAt = 0.0;
    int frame = 0;
    float fromX = 0, fromY = 0;
    bool slid = false, released = false;
    bool done = false;
    bool failed = false;
    std::string failure;
};

// The line printed by --list-controls for each visible control, bottom to top.
std::vector<std::string> ListControls();
// The visible panels and dialogs, bottom to top, as a JSON array.
std::string PanelsJson();

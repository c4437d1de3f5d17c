#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace Engine {

// Starts a helper program of the desktop (xdg-open and the like) and reaps it when it ends, so
// no child is left a zombie and the caller never waits for it. The program is looked up on PATH
// and gets the argument vector as it stands: no shell ever reads it. The child starts with
// stdin on /dev/null, no descriptor of the game's beyond stdout and stderr (a browser that
// outlives the game must not hold its lock or its store), and default signal handling.
class ProcessSpawn {
public:
    // argv[0] is the program. Returns the child's id, or -1 with a log line when it cannot start.
    static pid_t Start(const std::vector<std::string>& argv);
    // Children started here that have not been reaped yet.
    static int Running();
    // Tests and quit: waits at most `seconds` until every child started here has been reaped.
    static bool WaitAll(double seconds);

    // Hands a folder, file or address to the desktop's opener (xdg-open) when the game runs in a
    // window. A headless run has no desktop of its own: it only logs, so tests and simulations
    // never start a browser or a file manager. True when the opener started.
    static bool OpenOnDesktop(const std::string& target);
};

}  // namespace Engine

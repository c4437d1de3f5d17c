#pragma once
#include "app/launch_options.h"

// Boots the engine for these options, runs the frame loop until the game quits or a limit is
// reached, and shuts everything down. Returns the process exit code.
int RunGame(const LaunchOptions& options);

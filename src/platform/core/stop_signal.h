#pragma once

namespace Engine {

// SIGINT and SIGTERM as a request to stop, read by the frame loop once per frame, instead of the
// default of dying on the spot with the frame's store writes still pending. Installed before SDL
// starts, so SDL leaves both signals to it.
class StopSignal {
public:
    static void Install();
    // Puts the default actions back.
    static void Uninstall();
    // The signal that asked to stop (the first one), or 0.
    static int Received();
    // "SIGINT", "SIGTERM" or "signal N".
    static const char* Name(int signal);
    // The exit code of a run stopped by the signal: 128 + its number (130, 143).
    static int ExitCode(int signal);
    // Tests: as if the signal had arrived; 0 forgets it.
    static void SetReceived(int signal);
};

}  // namespace Engine

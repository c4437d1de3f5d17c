#pragma once
#include <string_view>

namespace Engine {

// The platform's events (window, keyboard, mouse, touch, gamepad) reach the display and the
// input layer through here; game code only asks whether the player closed the game.
class PlatformEvents {
public:
    // Drains the platform's queue; once per frame, before World::Step.
    static void Poll();
    // Sleeps until an event arrives or the time is up (a hidden window's frames wait here).
    static void WaitFor(double seconds);
    // Ends a WaitFor at once; any thread may call it (work posted for the main thread).
    static void Wake();
    // Set by closing the window or the platform's quit; stays set until cleared.
    static bool QuitRequested();
    static void RequestQuit();
    static void ClearQuitRequest();
    // A key pressed or released by its SDL name ("Escape", "Space", "Left", "F11"), delivered as
    // the keyboard would deliver it (scripts, replays). False for a name the platform does not know.
    static bool InjectKey(std::string_view keyName, bool down);
};

}  // namespace Engine

#pragma once

#include <string_view>

union SDL_Event;

namespace Engine {

// Turns SDL's events into the Input queue: fingers, the left mouse button as one finger, the
// wheel, arrow keys / A / D and the gamepad's left stick and d-pad as the aiming axis, Escape,
// the Android back key and the gamepad's back (or B) button as "back". The display's event pump
// hands every event here; nothing else in the game sees SDL events.
class SdlInput {
public:
    // Listens to the display's event pump (Input::EnsureInstalled does this).
    static void Attach();
    static void HandleEvent(const SDL_Event& e);
    // A key pressed or released by SDL's key name ("Escape", "Space", "Left", "F11"), sent along
    // the display's event pump as a keyboard would send it. False for a name SDL does not know.
    static bool InjectKey(std::string_view keyName, bool down);
    // Starts SDL's game-controller support (when SDL video is up) and opens the pads already
    // plugged in; later ones open when SDL announces them.
    static void OpenControllers();
    static void CloseControllers();
};

}  // namespace Engine

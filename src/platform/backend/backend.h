#pragma once

namespace Engine::Backend {

// The one door to the platform. Installs this build's implementations (window, event queue,
// audio output, input source, gamepad rumble) into the layers that use them through their
// ports. Safe to call any number of times; Display::Open calls it.
void Install();
// "sdl", or "offscreen" for a build with no platform underneath (no window, audio or gamepads).
const char* Name();

}  // namespace Engine::Backend

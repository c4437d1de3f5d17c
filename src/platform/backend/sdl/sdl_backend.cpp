/*
 * Connects the SDL versions of audio, input, vibration and clipboard to the platform's ports.
 * Install hands over functions and port pointers without opening a device itself, and its static
 * flag makes repeated calls do nothing.
 */
#include "platform/backend/backend.h"

#include "platform/audio/audio_output.h"
#include "platform/backend/clipboard.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_input.h"
#include "platform/input/input.h"
#include "platform/sdk/vibration.h"

namespace Engine::Backend {

void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    AudioOutput::SetSystemOpener(&SdlBackend::OpenAudioOutput);
    Input::SetPlatformSource(&SdlInput::Attach);
    Vibration::SetRumblePort(SdlBackend::Rumble());
    Clipboard::SetSystemPort(SdlBackend::Clipboard());
}

const char* Name() { return "sdl"; }

}  // namespace Engine::Backend

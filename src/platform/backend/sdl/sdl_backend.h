#pragma once
#include <memory>
#include <string>

#include <SDL.h>

namespace Engine {

class AudioOutput;
class MixerCore;
struct RumblePort;
struct ClipboardPort;

// The SDL backend's pieces, for Backend::Install and the backend's own files.
namespace SdlBackend {
std::unique_ptr<AudioOutput> OpenAudioOutput(MixerCore& core, std::string& error);
const RumblePort* Rumble();
const ClipboardPort* Clipboard();
// The open window's own reaction to an event (resizes, the fullscreen key), before any
// listener sees it.
void HandleWindowEvent(const SDL_Event& event);
}  // namespace SdlBackend

}  // namespace Engine

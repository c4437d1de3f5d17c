#pragma once
#include <string>

namespace Engine {

// Plays an audio file through the real device at the given pitch (0.5 to 3) and returns when
// it has been heard to its end: 0, or 1 when the file or the device cannot be used (one log
// line says why). With SDL_AUDIODRIVER=disk the mix is written to SDL_DISKAUDIOFILE.
int PlayAudioFile(const std::string& path, float pitch = 1.f);

}  // namespace Engine

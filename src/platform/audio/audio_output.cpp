/*
 * Keeps one process-wide opener pointer, null until set and not guarded by locks.
 */
#include "platform/audio/audio_output.h"

namespace Engine {
namespace {
AudioOutput::Opener systemOpener = nullptr;
}

void AudioOutput::SetSystemOpener(Opener opener) { systemOpener = opener; }
AudioOutput::Opener AudioOutput::SystemOpener() { return systemOpener; }

}  // namespace Engine

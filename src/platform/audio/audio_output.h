#pragma once
#include <memory>
#include <string>

namespace Engine {

class MixerCore;

// The system's audio device as the engine sees it: opened on the mixer, it calls MixerCore::Mix
// from its own thread until destroyed (destruction waits for a running callback to end).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    using Opener = std::unique_ptr<AudioOutput> (*)(MixerCore& core, std::string& error);
    // The platform backend installs its opener; without one the engine mixes silently.
    static void SetSystemOpener(Opener opener);
    static Opener SystemOpener();
};

}  // namespace Engine

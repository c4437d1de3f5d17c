#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace Engine {

class MixerCore;

// The SDL audio device: 48 kHz float stereo in 512-frame buffers; SDL's callback thread calls
// the mixer directly.
class SdlAudioDevice {
public:
    // Null when no device opens; error says why.
    static std::unique_ptr<SdlAudioDevice> Open(MixerCore& core, std::string& error);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

private:
    SdlAudioDevice() = default;
    uint32_t device = 0;
    bool ownsSubsystem = false;
};

}  // namespace Engine

#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>

#include "platform/audio/audio_output.h"

#include "platform/audio/mixer_core.h"
#include "platform/core/log.h"

namespace Engine {
namespace {
void Callback(void* userdata, Uint8* stream, int len) {
    static_cast<MixerCore*>(userdata)->Mix(reinterpret_cast<float*>(stream),
                                           len / static_cast<int>(sizeof(float) * Mix::kChannels));
}

const char* FormatName(SDL_AudioFormat f) {
    switch (f) {
        case AUDIO_F32LSB: return "float32le";
        case AUDIO_F32MSB: return "float32be";
        case AUDIO_S16LSB: return "s16le";
        case AUDIO_S16MSB: return "s16be";
        case AUDIO_S32LSB: return "s32le";
        case AUDIO_U8: return "u8";
        default: return "other";
    }
}
// 48 kHz float stereo in 512-frame buffers; SDL's callback thread calls the mixer directly.
class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override {
        // Closing waits for a running callback to return: after this the mixer is ours again.
        if (device) SDL_CloseAudioDevice(device);
        if (ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SDL_AudioDeviceID device = 0;
    bool ownsSubsystem = false;
};
}  // namespace

std::unique_ptr<AudioOutput> SdlBackend::OpenAudioOutput(MixerCore& core, std::string& error) {
    auto dev = std::make_unique<SdlAudioOutput>();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return nullptr;
        }
        dev->ownsSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = Mix::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = Mix::kChannels;
    want.samples = Mix::kBlockFrames;
    want.callback = Callback;
    want.userdata = &core;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, the mixer always sees
    // 48 kHz float stereo.
    dev->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev->device == 0) {
        error = SDL_GetError();
        return nullptr;  // the destructor gives the subsystem back
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Infof("Audio: SDL device open ({}): {} Hz, {} channels, {}, {} frames per buffer", driver ? driver : "?",
               have.freq, static_cast<int>(have.channels), FormatName(have.format), static_cast<int>(have.samples));
    SDL_PauseAudioDevice(dev->device, 0);
    return dev;
}

}  // namespace Engine

/*
 * Plays one file to its end while the caller waits. A world is booted if none exists, the clip
 * goes to an AudioSource on a new scene object, and a loop steps the world until that source
 * stops. The clip is loaded only once the engine reports the system device. The result starts at 1
 * and becomes 0 only after playback, so both outcomes share one teardown.
 */
#include "platform/audio/play_audio.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace Engine {

int PlayAudioFile(const std::string& path, float pitch) {
    // NaN compares false with both limits, so the range tests alone would let it through.
    if (!std::isfinite(pitch) || pitch < AudioSource::kMinPitch || pitch > AudioSource::kMaxPitch) {
        Log::Errorf("--play-audio: pitch {} is outside {} to {}", pitch, AudioSource::kMinPitch, AudioSource::kMaxPitch);
        return 1;
    }
    const bool ownWorld = !World::IsBooted();
    if (ownWorld) World::Boot();
    int result = 1;
    if (AudioEngine::Init(DeviceKind::System) == DeviceKind::System) {
        auto clip = AudioClip::LoadFile(path);
        if (clip->IsValid()) {
            Log::Infof("Playing {}: {:.2f} s, {} channels, {} Hz, pitch {}", path, clip->length(), clip->channels(),
                       clip->rate(), pitch);
            auto& player = SceneObject::Create("PlayAudio").AddComponent<AudioSource>();
            player.SetClip(clip);
            player.SetPitch(pitch);
            player.Play();
            auto last = std::chrono::steady_clock::now();
            while (player.isPlaying()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                const auto now = std::chrono::steady_clock::now();
                // Step gets the measured time, since sleep_for may last longer than the 10 ms
                // asked.
                World::Step(std::chrono::duration<double>(now - last).count());
                last = now;
            }
            // The last buffer handed to the device still has to be heard.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(2 * 1000 * AudioEngine::kBufferFrames / AudioEngine::kSampleRate + 20));
            result = 0;
        }
    } else {
        Log::Errorf("--play-audio: no audio device to play {}", path);
    }
    AudioEngine::Shutdown();
    if (ownWorld) World::Shutdown();
    return result;
}

}  // namespace Engine

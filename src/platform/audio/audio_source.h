#pragma once
#include <cstdint>
#include <memory>

#include "platform/core/component.h"

namespace Engine {

class AudioClip;
class AudioMixerGroup;
class AudioRuntime;
class AudioStream;
enum class CommandType : uint8_t;

// Plays a clip, and one-shots over it, through a mixer group. Its state is the main thread's;
// the mixer follows through commands, and time() reports what has actually been heard.
class AudioSource : public Component {
public:
    static constexpr float kMinPitch = 0.5f;
    static constexpr float kMaxPitch = 3.f;

    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return currentClip; }
    // A new clip stops the old one.
    void SetClip(std::shared_ptr<AudioClip> clip);

    float volume() const { return currentVolume; }
    void SetVolume(float volume);  // 0 to 1
    // Playback rate: speed and pitch together, 0.5 to 3; it may change while playing.
    float pitch() const { return currentPitch; }
    void SetPitch(float pitch);
    bool mute() const { return muted; }
    // Silent, but the clip goes on playing.
    void SetMute(bool mute);
    bool loop() const { return looping; }
    void SetLoop(bool loop);
    AudioMixerGroup* outputAudioMixerGroup() const { return group; }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);

    // Position in the clip, in seconds. Set while stopped, it is where the next Play starts.
    float time() const;
    void SetTime(float seconds);
    // The clip is playing (not paused, not at its end). One-shots do not count.
    bool isPlaying() const;

    // From the start (or the time set while stopped).
    void Play();
    // Keeps the place; one-shots pause too.
    void Pause();
    void UnPause();
    // The clip and the one-shots; the time goes back to 0.
    void Stop();
    // Plays clip once over whatever plays, at volume × volumeScale; one-shots overlap.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.f);

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioRuntime* Runtime() const;  // null unless this source has a slot in the running engine
    bool EnsureSlot();
    void SendParams();
    void Send(CommandType type);
    bool Ended() const;
    void Sync();
    void ReleaseSlot();

    std::shared_ptr<AudioClip> currentClip;
    std::weak_ptr<AudioStream> stream;
    AudioMixerGroup* group = nullptr;
    float currentVolume = 1.f;
    float currentPitch = 1.f;
    bool muted = false;
    bool looping = false;
    bool playing = false;
    bool paused = false;
    float startTime = 0.f;  // where the next Play starts
    float placeTime = 0.f;  // the place last asked for, until the mixer has taken it
    int slot = -1;
    uint32_t generation = 0;
    uint32_t serial = 0;
    uint32_t playSerial = 0;
    uint32_t placeSerial = 0;
};

}  // namespace Engine

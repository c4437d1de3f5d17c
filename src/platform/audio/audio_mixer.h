#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/ref.h"

namespace Engine {

class AudioMixer;

// Where a source's sound goes: the group of a mixer. Sources with no group play straight to
// the device.
class AudioMixerGroup : public Object {
public:
    const std::string& name() const { return groupName; }
    AudioMixer& audioMixer() const { return *mixer; }
    int index() const { return groupIndex; }

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer& mixer, std::string name, int index)
        : mixer(&mixer), groupName(std::move(name)), groupIndex(index) {}
    AudioMixer* mixer;
    std::string groupName;
    int groupIndex;
};

// The engine's two mixers, "Music" and "Sound", each with one group and one exposed parameter,
// "volume", in decibels (-80 dB and below is silence, +20 dB the top). They exist for the whole
// run; a change reaches the output as a ramp over one buffer.
class AudioMixer : public Object {
public:
    static constexpr float kMinDecibels = -80.f;
    static constexpr float kMaxDecibels = 20.f;

    static AudioMixer& Music();
    static AudioMixer& Sound();
    // "Music" or "Sound"; null for any other name.
    static AudioMixer* Find(std::string_view name);

    const std::string& name() const { return mixerName; }
    AudioMixerGroup& group() { return *mixerGroup; }
    const AudioMixerGroup& group() const { return *mixerGroup; }

    // An exposed parameter; false (and nothing changes) for a name that is not exposed.
    bool SetFloat(std::string_view parameter, float value);
    bool GetFloat(std::string_view parameter, float& value) const;

    // The linear gain of "volume".
    float Gain() const;
    static float DecibelsToGain(float decibels);

    // Back to 0 dB (world shutdown).
    static void ResetAll();

private:
    AudioMixer(std::string name, int groupIndex);
    std::string mixerName;
    std::unique_ptr<AudioMixerGroup> mixerGroup;
    float volumeDecibels = 0.f;
};

}  // namespace Engine

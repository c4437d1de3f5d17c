/*
 * Keeps the volumes of the Music and Sound mixers in decibels and sends changes to the running
 * audio engine as linear gains. SetFloat stores the value first, so it holds even when no engine
 * runs. The group's index tells the engine which gain to change.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_runtime.h"
#include "platform/core/reset_list.h"

namespace Engine {
namespace {
constexpr std::string_view kVolume = "volume";
[[maybe_unused]] const bool registered = ResetList::Add([] { AudioMixer::ResetAll(); });
}  // namespace

AudioMixer::AudioMixer(std::string name, int groupIndex)
    : mixerName(std::move(name)), mixerGroup(new AudioMixerGroup(*this, "Master", groupIndex)) {}

// The two mixers need different indices, as SetFloat addresses the gain by index alone.
AudioMixer& AudioMixer::Music() {
    static AudioMixer m("Music", 1);  // lives for the whole run; sources point at its group
    return m;
}

AudioMixer& AudioMixer::Sound() {
    static AudioMixer m("Sound", 2);
    return m;
}

AudioMixer* AudioMixer::Find(std::string_view name) {
    if (name == "Music") return &Music();
    if (name == "Sound") return &Sound();
    return nullptr;
}

float AudioMixer::DecibelsToGain(float decibels) {
    // Exactly -80 dB gives 0, not 0.0001; above it, -20 gives 0.1 and 20 gives 10.
    if (!(decibels > kMinDecibels)) return 0.f;  // NaN too
    return std::pow(10.f, std::min(decibels, kMaxDecibels) / 20.f);
}

float AudioMixer::Gain() const { return DecibelsToGain(volumeDecibels); }

bool AudioMixer::SetFloat(std::string_view parameter, float value) {
    if (parameter != kVolume) return false;
    // std::clamp would let NaN through, so NaN is stored as silence.
    volumeDecibels = std::isnan(value) ? kMinDecibels : std::clamp(value, kMinDecibels, kMaxDecibels);
    if (auto* r = AudioRuntime::Get()) {
        Command c;
        c.type = CommandType::GroupGain;
        c.group = static_cast<uint8_t>(mixerGroup->index());
        c.volume = Gain();
        r->Send(c);
    }
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& value) const {
    if (parameter != kVolume) return false;
    value = volumeDecibels;
    return true;
}

// Changes the stored values only; unlike SetFloat, it sends no command.
void AudioMixer::ResetAll() {
    Music().volumeDecibels = 0.f;
    Sound().volumeDecibels = 0.f;
}

}  // namespace Engine

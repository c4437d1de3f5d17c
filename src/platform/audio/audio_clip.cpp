/*
 * Makes clips from files or from samples in memory. Load finds a resource and passes it to
 * LoadFile, which decodes it at once, leaves the decoding to the first pcm() call, or only probes
 * it for streaming. Create converts samples it is given. Failures end in a silent clip rather than
 * a null pointer, and every clip handed out has a ClipPcm, which stays empty when there is nothing
 * decoded to hold.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/sound_file.h"
#include "platform/core/log.h"
#include "platform/storage/resources.h"

namespace Engine {
namespace {
// Must equal AudioEngine::kSampleRate, since ClipPcm holds samples at the device rate.
constexpr int kDeviceRate = 48000;

std::string Seconds(double s) { return fmt::format("{:.2f} s", s); }
}  // namespace

// The valid flag keeps its default of false, and the empty ClipPcm means pcm() still returns a
// non-null pointer. The constructor is private, so std::make_shared cannot be used for the clip
// itself.
std::shared_ptr<AudioClip> AudioClip::Invalid(std::string name) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = std::move(name);
    clip->data = std::make_shared<ClipPcm>();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(std::string_view name, AudioClipLoadType type) {
    // The empty extension lets a name that already carries its extension match as written.
    auto file = Resources::Find(name, {"", ".ogg", ".wav", ".flac", ".mp3"});
    if (!file) {
        Log::Errorf("Audio: no audio clip \"{}\" (.ogg|.wav|.flac|.mp3) in the resource folders; it plays as silence",
                    name);
        return Invalid(std::string(name));
    }
    auto clip = LoadFile(*file, type);
    // LoadFile names a clip after the file's stem; this puts back the name asked for, so
    // "songs/neon_drive" does not become "neon_drive".
    clip->clipName = std::string(name);
    return clip;
}

// For a clip decoded on play, the first call replaces data and corrects frameCount although the
// method is const. It takes no lock, so that call must not overlap other reads of the same clip.
// Later calls only return data.
const std::shared_ptr<const ClipPcm>& AudioClip::pcm() const {
    if (!decodeOnPlay) return data;
    // Cleared before the decode, so a failure is logged once and not retried at each play; data
    // then remains the empty ClipPcm from LoadFile.
    decodeOnPlay = false;
    DecodedSound sound;
    std::string error;
    if (!DecodeSound(filePath, kDeviceRate, sound, error)) {
        // It was read when loaded; the file changed or went since.
        Log::Errorf("Audio: cannot read {} ({}); it plays as silence", filePath.string(), error);
        return data;
    }
    auto pcm = std::make_shared<ClipPcm>();
    pcm->frames = sound.frames;
    pcm->samples = std::move(sound.samples);
    frameCount = pcm->frames;
    // A new object takes the place of the empty one, so whoever holds the old pointer sees no
    // change under it.
    data = std::move(pcm);
    return data;
}

// Every 20 dB is a factor of ten: -20 gives 0.1, and 40 is clamped to 24, about 15.8. NaN and
// infinities give 1, no correction.
void AudioClip::SetGainDb(float db) {
    // Within what a song may need: far quieter or louder is a broken measurement, not music.
    linearGain = std::isfinite(db) ? std::pow(10.f, std::clamp(db, -40.f, 24.f) / 20.f) : 1.f;
}

// Fills in only what the probe knows. The caller must still set frameCount, valid and data, since
// until then data is null and pcm() would return a null pointer.
std::shared_ptr<AudioClip> AudioClip::Described(const std::filesystem::path& file, const SoundProbe& info) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = file.stem().string();
    clip->filePath = file;
    clip->channelCount = info.channels;
    clip->sampleRate = info.rate;
    clip->lengthSeconds = static_cast<double>(info.frames) / info.rate;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, AudioClipLoadType type) {
    const std::string shown = file.string();
    // Auto is settled first, so the code below deals with three types only. A file that does not
    // open goes to DecompressOnLoad, where the failed decode logs the error, so it is not logged
    // here. A clip of exactly 10 s is decoded; a longer one streams.
    if (type == AudioClipLoadType::Auto) {
        SoundFile probe;
        std::string error;
        // A cut Ogg stream has no length in its header: stream it rather than risk holding a whole song.
        if (probe.Open(file, error) && (probe.frames() == SoundFile::kUnknownLength ||
                                        static_cast<double>(probe.frames()) / probe.rate() > kStreamAbove))
            type = AudioClipLoadType::Streaming;
        else
            type = AudioClipLoadType::DecompressOnLoad;
    }

    std::string error;
    if (type == AudioClipLoadType::Streaming) {
        SoundProbe info;
        if (!ProbeSound(file, info, error)) {
            Log::Errorf("Audio: cannot read {} ({}); it plays as silence", shown, error);
            return Invalid(file.stem().string());
        }
        auto clip = Described(file, info);
        clip->frameCount = info.frames;
        clip->streaming = true;
        // With no frames the clip keeps its path and format but is not valid.
        clip->valid = info.frames > 0;
        clip->data = std::make_shared<ClipPcm>();
        if (info.frames == 0)
            Log::Errorf("Audio: {} has no audio that decodes (damaged or cut short); it plays as silence", shown);
        else if (info.truncated)
            Log::Warningf("Audio: {} is truncated or damaged; only its first {} play", shown, Seconds(clip->lengthSeconds));
        return clip;
    }

    if (type == AudioClipLoadType::DecompressOnPlay) {
        SoundProbe info;
        // Zero frames count as a failure here, because a later decode would have nothing to
        // produce. The clip returned carries only a name.
        if (!ProbeSound(file, info, error) || info.frames <= 0) {
            Log::Errorf("Audio: cannot read {} ({}); it plays as silence", shown,
                        error.empty() ? "no audio that decodes" : error);
            return Invalid(file.stem().string());
        }
        // The length in seconds uses the file's rate while frameCount is scaled to the device's:
        // 22050 frames at 44100 Hz last 0.5 s and count as 24000.
        auto clip = Described(file, info);
        // At the device rate, as a decoded clip counts; the decode sets the exact count.
        clip->frameCount = std::llround(static_cast<double>(info.frames) * kDeviceRate / info.rate);
        clip->valid = true;
        clip->decodeOnPlay = true;
        clip->data = std::make_shared<ClipPcm>();
        if (info.truncated)
            Log::Warningf("Audio: {} is truncated or damaged; only its first {} play", shown, Seconds(clip->lengthSeconds));
        return clip;
    }

    DecodedSound sound;
    if (!DecodeSound(file, kDeviceRate, sound, error)) {
        Log::Errorf("Audio: cannot read {} ({}); it plays as silence", shown, error);
        return Invalid(file.stem().string());
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = file.stem().string();
    clip->filePath = file;
    // Channels and rate describe the source file, while frameCount and the samples are those of
    // the decoded stereo.
    clip->channelCount = sound.sourceChannels;
    clip->sampleRate = sound.sourceRate;
    clip->frameCount = sound.frames;
    clip->lengthSeconds = sound.seconds;
    clip->valid = sound.frames > 0;
    auto pcm = std::make_shared<ClipPcm>();
    pcm->frames = sound.frames;
    pcm->samples = std::move(sound.samples);
    clip->data = std::move(pcm);
    if (sound.frames == 0)
        Log::Errorf("Audio: {} has no audio that decodes (damaged or cut short); it plays as silence", shown);
    else if (sound.truncated)
        Log::Warningf("Audio: {} is truncated or damaged; only its first {} play", shown, Seconds(sound.seconds));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, const std::vector<float>& interleaved, int channels,
                                             int rate) {
    // Both values are divisors below, so zero or less is turned away first.
    if (channels < 1 || rate < 1) {
        Log::Errorf("Audio: clip \"{}\" made with {} channels at {} Hz; it plays as silence", name, channels, rate);
        return Invalid(std::move(name));
    }
    // The division drops an incomplete last frame: 7 samples in 3 channels make 2 frames.
    const size_t frames = interleaved.size() / static_cast<size_t>(channels);
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        stereo[2 * i] = interleaved[i * channels];
        // Mono goes to both sides; of more than two channels, the first two are kept.
        stereo[2 * i + 1] = interleaved[i * channels + (channels > 1 ? 1 : 0)];
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->clipName = std::move(name);
    clip->channelCount = channels;
    clip->sampleRate = rate;
    clip->lengthSeconds = static_cast<double>(frames) / rate;
    auto pcm = std::make_shared<ClipPcm>();
    pcm->samples = ConvertStereoRate(stereo, rate, kDeviceRate);
    // Counted after the conversion, so frameCount is in device frames, while lengthSeconds comes
    // from the input's own frames and rate.
    pcm->frames = static_cast<int64_t>(pcm->samples.size() / 2);
    clip->frameCount = pcm->frames;
    clip->valid = pcm->frames > 0;
    clip->data = std::move(pcm);
    return clip;
}

}  // namespace Engine

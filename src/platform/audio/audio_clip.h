#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct SoundProbe;

enum class AudioClipLoadType {
    Auto,              // streamed when longer than AudioClip::kStreamAbove seconds
    DecompressOnLoad,  // decoded once into memory at the device rate (short effects)
    DecompressOnPlay,  // checked now, decoded into memory the first time it plays (effects a
                       // session may never play: the outcome sounds, other guns' shots)
    Streaming,         // read from disk while it plays (songs)
};

// Samples of a decoded clip, stereo at the device rate. Shared with the mixer while it plays.
struct ClipPcm {
    std::vector<float> samples;  // interleaved stereo
    int64_t frames = 0;
};

// A sound loaded from a WAV, OGG Vorbis, FLAC or MP3 file. A file that is missing or cannot be
// decoded gives a clip that is not valid: one log line names it, and it plays as silence.
class AudioClip {
public:
    static constexpr float kStreamAbove = 10.f;

    // A resource by name ("songs/neon_drive"), found in the resource roots with the extensions
    // .ogg, .wav, .flac or .mp3 (or as written).
    static std::shared_ptr<AudioClip> Load(std::string_view name, AudioClipLoadType type = AudioClipLoadType::Auto);
    // A plain file path.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file,
                                               AudioClipLoadType type = AudioClipLoadType::Auto);
    // A clip made in memory (interleaved samples, any channel count and rate).
    static std::shared_ptr<AudioClip> Create(std::string name, const std::vector<float>& interleaved, int channels,
                                             int rate);

    const std::string& name() const { return clipName; }
    // In seconds.
    float length() const { return static_cast<float>(lengthSeconds); }
    int channels() const { return channelCount; }
    // The file's own sample rate.
    int rate() const { return sampleRate; }
    bool IsStreaming() const { return streaming; }
    bool IsValid() const { return valid; }
    // A level correction every source playing the clip applies, as a linear factor: a song brought
    // to the game's loudness without changing its file. 1 by default.
    float gain() const { return linearGain; }
    void SetGainDb(float db);

    // Mixer side. A clip decoded on play is decoded by the first call (on the thread that
    // starts sounds).
    const std::shared_ptr<const ClipPcm>& pcm() const;
    const std::filesystem::path& path() const { return filePath; }
    // Length in frames of the file's own rate (streamed) or of the device rate (decoded).
    int64_t frames() const { return frameCount; }

private:
    AudioClip() = default;
    static std::shared_ptr<AudioClip> Invalid(std::string name);
    // A clip read from the file as it plays: what its header says, no samples yet.
    static std::shared_ptr<AudioClip> Described(const std::filesystem::path& file, const SoundProbe& info);

    std::string clipName;
    std::filesystem::path filePath;
    double lengthSeconds = 0;
    int channelCount = 0;
    int sampleRate = 0;
    mutable int64_t frameCount = 0;
    bool streaming = false;
    bool valid = false;
    float linearGain = 1.f;
    mutable bool decodeOnPlay = false;
    mutable std::shared_ptr<const ClipPcm> data;
};

}  // namespace Engine

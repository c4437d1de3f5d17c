#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine {

// A file read through libsndfile (WAV, OGG Vorbis, FLAC, MP3), delivered as interleaved stereo
// float frames whatever its own channel count.
class SoundFile {
public:
    static constexpr int64_t kUnknownLength = -1;

    SoundFile() = default;
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // On failure returns false and says why in error.
    bool Open(const std::filesystem::path& file, std::string& error);
    void Close();
    bool IsOpen() const { return handle != nullptr; }

    int channels() const { return channelCount; }
    int rate() const { return sampleRate; }
    // Frames the header promises, or kUnknownLength (an Ogg stream cut before its last page).
    int64_t frames() const { return frameCount; }
    // The header promises more data than the file holds (a cut WAV or AIFF).
    bool HeaderOverstates() const { return headerOverstates; }

    // Up to frames stereo frames; fewer at the end of the data or on a decode error.
    int64_t ReadStereo(float* out, int64_t frames);
    bool Seek(int64_t frame);

private:
    void* handle = nullptr;
    int channelCount = 0;
    int sampleRate = 0;
    int64_t frameCount = kUnknownLength;
    bool headerOverstates = false;
    std::vector<float> scratch;
};

// A whole file decoded and converted to stereo at the given rate.
struct DecodedSound {
    std::vector<float> samples;  // interleaved stereo at the target rate
    int64_t frames = 0;          // at the target rate
    int sourceChannels = 0;
    int sourceRate = 0;
    double seconds = 0;      // what decoded, in the file's own time
    bool truncated = false;  // less data than the header promises
};
// false when the file cannot be opened; error says why.
bool DecodeSound(const std::filesystem::path& file, int targetRate, DecodedSound& out, std::string& error);

// Reads a file's header and decodes it once to learn its real length when the header cannot
// tell (a cut Ogg stream). Used for streamed clips, which are not kept in memory.
struct SoundProbe {
    int channels = 0;
    int rate = 0;
    int64_t frames = 0;
    bool truncated = false;
};
bool ProbeSound(const std::filesystem::path& file, SoundProbe& out, std::string& error);

// Converts interleaved stereo between rates (load time only: it allocates).
std::vector<float> ConvertStereoRate(const std::vector<float>& in, int fromRate, int toRate);

}  // namespace Engine

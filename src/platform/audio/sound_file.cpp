#include "platform/audio/sound_file.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {
namespace {
constexpr int64_t kChunk = 4096;

SNDFILE* H(void* p) { return static_cast<SNDFILE*>(p); }
}  // namespace

SoundFile::~SoundFile() { Close(); }

void SoundFile::Close() {
    if (handle) sf_close(H(handle));
    handle = nullptr;
}

bool SoundFile::Open(const std::filesystem::path& file, std::string& error) {
    Close();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = std::filesystem::exists(file, ec) ? "not a regular file" : "no such file";
        return false;
    }
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(f);
        error = "no audio channels";
        return false;
    }
    handle = f;
    channelCount = info.channels;
    sampleRate = info.samplerate;
    frameCount = info.frames >= SF_COUNT_MAX / 2 || info.frames < 0 ? kUnknownLength : info.frames;
    // libsndfile notes "(should be N)" in its log when a chunk length exceeds the file.
    char log[4096] = {};
    sf_command(f, SFC_GET_LOG_INFO, log, sizeof log);
    headerOverstates = std::strstr(log, "should be") != nullptr;
    if (channelCount != 2) scratch.assign(static_cast<size_t>(kChunk * channelCount), 0.f);
    return true;
}

int64_t SoundFile::ReadStereo(float* out, int64_t frames) {
    if (!handle || frames <= 0) return 0;
    if (channelCount == 2) return sf_readf_float(H(handle), out, frames);
    int64_t done = 0;
    while (done < frames) {
        const int64_t want = std::min(kChunk, frames - done);
        const int64_t got = sf_readf_float(H(handle), scratch.data(), want);
        if (got <= 0) break;
        float* o = out + done * 2;
        if (channelCount == 1) {
            for (int64_t i = 0; i < got; ++i) o[2 * i] = o[2 * i + 1] = scratch[i];
        } else {
            // More than two channels: the front pair.
            for (int64_t i = 0; i < got; ++i) {
                o[2 * i] = scratch[i * channelCount];
                o[2 * i + 1] = scratch[i * channelCount + 1];
            }
        }
        done += got;
        if (got < want) break;
    }
    return done;
}

bool SoundFile::Seek(int64_t frame) {
    if (!handle) return false;
    return sf_seek(H(handle), frame, SEEK_SET) >= 0;
}

std::vector<float> ConvertStereoRate(const std::vector<float>& in, int fromRate, int toRate) {
    if (fromRate == toRate || in.empty()) return in;
    const double ratio = static_cast<double>(toRate) / fromRate;
    const long inFrames = static_cast<long>(in.size() / 2);
    const long outFrames = static_cast<long>(std::ceil(inFrames * ratio)) + 16;
    std::vector<float> out(static_cast<size_t>(outFrames) * 2);
    SRC_DATA d{};
    d.data_in = in.data();
    d.input_frames = inFrames;
    d.data_out = out.data();
    d.output_frames = outFrames;
    d.src_ratio = ratio;
    // Load time, so a better filter than the one the mixer can afford per block.
    if (src_simple(&d, SRC_SINC_MEDIUM_QUALITY, 2) != 0) return {};
    out.resize(static_cast<size_t>(d.output_frames_gen) * 2);
    return out;
}

bool DecodeSound(const std::filesystem::path& file, int targetRate, DecodedSound& out, std::string& error) {
    SoundFile f;
    if (!f.Open(file, error)) return false;
    std::vector<float> pcm;
    const int64_t promised = f.frames();
    // A header may promise anything (a damaged or hostile file asked for 186 GB): room for ten
    // minutes at most is made up front, the rest only as real samples arrive.
    constexpr int64_t kMaxReservedFrames = int64_t{48000} * 60 * 10;
    if (promised > 0) pcm.reserve(static_cast<size_t>(std::min(promised, kMaxReservedFrames)) * 2);
    std::vector<float> chunk(static_cast<size_t>(kChunk) * 2);
    int64_t total = 0;
    for (;;) {
        const int64_t got = f.ReadStereo(chunk.data(), kChunk);
        if (got <= 0) break;
        pcm.insert(pcm.end(), chunk.begin(), chunk.begin() + got * 2);
        total += got;
        if (got < kChunk) break;
    }
    out.sourceChannels = f.channels();
    out.sourceRate = f.rate();
    out.seconds = static_cast<double>(total) / f.rate();
    // An MP3's header length is an estimate a little off the decoded one; only a real shortfall counts.
    const int64_t tolerance = std::max<int64_t>(f.rate() / 10, promised / 100);
    out.truncated = f.HeaderOverstates() || promised == SoundFile::kUnknownLength || total + tolerance < promised;
    out.samples = ConvertStereoRate(pcm, f.rate(), targetRate);
    out.frames = static_cast<int64_t>(out.samples.size() / 2);
    return true;
}

bool ProbeSound(const std::filesystem::path& file, SoundProbe& out, std::string& error) {
    SoundFile f;
    if (!f.Open(file, error)) return false;
    out.channels = f.channels();
    out.rate = f.rate();
    std::vector<float> chunk(static_cast<size_t>(kChunk) * 2);
    // A file that does not decode at its start is not audio we can play.
    const int64_t first = f.ReadStereo(chunk.data(), kChunk);
    if (f.frames() != SoundFile::kUnknownLength) {
        // libsndfile already trims a header that overstates the data to what the file holds.
        const bool undecodable = first <= 0 && f.frames() > 0;
        out.frames = undecodable ? 0 : f.frames();
        out.truncated = f.HeaderOverstates() || undecodable;
        return true;
    }
    // No length in the header: count what really decodes.
    int64_t total = std::max<int64_t>(first, 0);
    if (first == kChunk) {
        for (;;) {
            const int64_t got = f.ReadStereo(chunk.data(), kChunk);
            if (got <= 0) break;
            total += got;
            if (got < kChunk) break;
        }
    }
    out.frames = total;
    out.truncated = true;
    return true;
}

}  // namespace Engine

#include "synth/audio_file.h"

#include <sndfile.h>

#include <cstdio>

namespace Synth {
namespace {

bool WriteFile(const std::string& path, const StereoBuffer& b, int format, double quality) {
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 2;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    if (quality >= 0.0) sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    constexpr size_t kChunk = 4096;
    std::vector<float> inter(kChunk * 2);
    bool ok = true;
    for (size_t pos = 0; pos < b.Frames() && ok; pos += kChunk) {
        const size_t n = std::min(kChunk, b.Frames() - pos);
        for (size_t i = 0; i < n; ++i) {
            inter[2 * i] = b.l[pos + i];
            inter[2 * i + 1] = b.r[pos + i];
        }
        ok = sf_writef_float(f, inter.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
    }
    if (!ok) std::fprintf(stderr, "short write to %s: %s\n", path.c_str(), sf_strerror(f));
    sf_close(f);
    return ok;
}

}  // namespace

bool WriteOgg(const std::string& path, const StereoBuffer& b, double quality) {
    return WriteFile(path, b, SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality);
}

bool WriteWav(const std::string& path, const StereoBuffer& b, WavFormat format) {
    const int sub = format == WavFormat::Pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT;
    return WriteFile(path, b, SF_FORMAT_WAV | sub, -1.0);
}

bool ReadAudio(const std::string& path, StereoBuffer& b, int& sampleRate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    sampleRate = info.samplerate;
    const int ch = info.channels;
    b = StereoBuffer(static_cast<size_t>(info.frames));
    std::vector<float> inter(4096 * static_cast<size_t>(ch));
    size_t pos = 0;
    while (pos < b.Frames()) {
        const sf_count_t got = sf_readf_float(f, inter.data(), 4096);
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got && pos < b.Frames(); ++i, ++pos) {
            b.l[pos] = inter[static_cast<size_t>(i * ch)];
            b.r[pos] = inter[static_cast<size_t>(i * ch + (ch > 1 ? 1 : 0))];
        }
    }
    sf_close(f);
    b.l.resize(pos);
    b.r.resize(pos);
    return pos > 0;
}

}  // namespace Synth

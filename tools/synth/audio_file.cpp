/*
 * Moves stereo float audio between memory and disk through libsndfile. Both writers share one
 * chunked encoding routine. The Ogg path then reads the finished file back, patches the serial and
 * checksum of each page in memory and writes it out again, so the encoder has to close the file
 * first. Reading goes the other way and splits interleaved frames into the two channel vectors.
 */
#include "synth/audio_file.h"

#include <sndfile.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace Synth {
namespace {

// A negative quality skips the VBR command, which is how the WAV path uses this. A failed write
// returns false but leaves the partial file at the path.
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
        // The last chunk may be shorter: 10000 frames go out as 4096, 4096 and 1808.
        const size_t n = std::min(kChunk, b.Frames() - pos);
        for (size_t i = 0; i < n; ++i) {
            inter[2 * i] = b.l[pos + i];
            inter[2 * i + 1] = b.r[pos + i];
        }
        // The count is in frames, not single floats, so one stereo pair counts once; a smaller
        // result ends the loop.
        ok = sf_writef_float(f, inter.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
    }
    // The error text belongs to the open handle, so it has to be fetched before the close.
    if (!ok) std::fprintf(stderr, "short write to %s: %s\n", path.c_str(), sf_strerror(f));
    sf_close(f);
    return ok;
}

// Most significant bit first, starting from zero and with no final inversion, as Ogg requires; the
// common zlib CRC-32 gives different values.
uint32_t OggCrc(const unsigned char* data, size_t n) {
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ kTable[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

// libsndfile picks a random stream serial; replace it in every page and
// recompute the page checksums.
bool FixSerial(const std::string& path, uint32_t serial) {
    std::vector<unsigned char> bytes;
    {
        // The inner scope closes this stream before the same path is reopened for truncation.
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t pos = 0;
    while (pos + 27 <= bytes.size()) {
        if (bytes[pos] != 'O' || bytes[pos + 1] != 'g' || bytes[pos + 2] != 'g' || bytes[pos + 3] != 'S') return false;
        const size_t segments = bytes[pos + 26];
        if (pos + 27 + segments > bytes.size()) return false;
        size_t body = 0;
        // The body size is the sum of the segment table: entries 255, 255 and 10 give 520 bytes,
        // so the page is 27 + 3 + 520 = 550 long.
        for (size_t i = 0; i < segments; ++i) body += bytes[pos + 27 + i];
        const size_t length = 27 + segments + body;
        if (pos + length > bytes.size()) return false;
        // Serial and checksum are stored low byte first. The checksum field must be zero while the
        // CRC is computed, since the format defines it that way.
        for (int i = 0; i < 4; ++i) {
            bytes[pos + 14 + i] = static_cast<unsigned char>(serial >> (8 * i));
            bytes[pos + 22 + i] = 0;
        }
        const uint32_t crc = OggCrc(&bytes[pos], length);
        for (int i = 0; i < 4; ++i) bytes[pos + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        pos += length;
    }
    if (pos != bytes.size()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

}  // namespace

bool WriteOgg(const std::string& path, const StereoBuffer& b, double quality, uint32_t serial) {
    if (!WriteFile(path, b, SF_FORMAT_OGG | SF_FORMAT_VORBIS, quality)) return false;
    if (!FixSerial(path, serial)) {
        std::fprintf(stderr, "cannot rewrite the Ogg pages of %s\n", path.c_str());
        return false;
    }
    return true;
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
    // No resampling happens here; the caller has to deal with a rate other than kSampleRate.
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
            // Mono repeats its one sample on the right; beyond two channels, only the first two
            // are kept.
            b.r[pos] = inter[static_cast<size_t>(i * ch + (ch > 1 ? 1 : 0))];
        }
    }
    sf_close(f);
    // The header's frame count is only an upper bound. If it says 1000 and 900 decode, both
    // channels shrink to 900. Zero decoded frames count as failure, without a message.
    b.l.resize(pos);
    b.r.resize(pos);
    return pos > 0;
}

}  // namespace Synth

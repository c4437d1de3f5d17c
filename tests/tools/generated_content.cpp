/*
 * Gives the content tests their access to the generated folder: it builds paths below
 * TB_GENERATED_DIR, parses JSON catalogs, checks that resource files exist and decodes audio for
 * measuring. Both the catalog loader and the existence check resolve names through the same path
 * function, whereas the decoder takes a complete path.
 */
#include "tools/generated_content.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace ContentTest {

std::string GeneratedPath(const std::string& relative) { return std::string(TB_GENERATED_DIR) + "/" + relative; }

nlohmann::json LoadCatalog(const std::string& name) {
    std::ifstream in(GeneratedPath(name + ".json"));
    EXPECT_TRUE(in.good()) << "missing catalog " << name;
    // An empty object lets the caller go on to its own size checks. Malformed JSON comes back as a
    // discarded value, without an exception.
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in, nullptr, false);
}

bool ResourceExists(const std::string& name, const char* extension) {
    return std::filesystem::is_regular_file(GeneratedPath(name + extension));
}

bool Decode(const std::string& path, DecodedAudio& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    const size_t frames = static_cast<size_t>(std::max<sf_count_t>(0, info.frames));
    out.mono.assign(frames, 0.0f);
    out.left.assign(frames, 0.0f);
    out.right.assign(frames, 0.0f);
    const size_t ch = static_cast<size_t>(std::max(1, info.channels));
    std::vector<float> block(4096 * ch);
    double energy = 0.0;
    size_t samples = 0, at = 0;
    sf_count_t got;
    // The header's frame count sizes the buffers, so reading stops there or at the first short
    // end.
    while (at < frames && (got = sf_readf_float(f, block.data(), 4096)) > 0) {
        const size_t n = std::min(static_cast<size_t>(got), frames - at);
        for (size_t i = 0; i < n; ++i) {
            const float* frame = &block[i * ch];
            float sum = 0.0f;
            for (size_t c = 0; c < ch; ++c) {
                sum += frame[c];
                out.peak = std::max(out.peak, std::fabs(frame[c]));
                energy += static_cast<double>(frame[c]) * frame[c];
            }
            samples += ch;
            out.mono[at + i] = sum / static_cast<float>(ch);
            out.left[at + i] = frame[0];
            out.right[at + i] = frame[ch > 1 ? 1 : 0];
        }
        at += n;
    }
    // Drops the zeros left when the file delivered fewer frames than its header announced.
    out.mono.resize(at);
    out.left.resize(at);
    out.right.resize(at);
    sf_close(f);
    // Mean square over the samples of all channels, floored at 1e-12, which is -120 dB.
    out.rmsDb = samples ? 10.0 * std::log10(std::max(energy / samples, 1e-12)) : -120.0;
    return !out.mono.empty();
}

}  // namespace ContentTest

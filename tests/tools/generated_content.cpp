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
    out.mono.clear();
    out.mono.reserve(static_cast<size_t>(info.frames));
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    double energy = 0.0;
    size_t samples = 0;
    sf_count_t got;
    while ((got = sf_readf_float(f, block.data(), 4096)) > 0) {
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < info.channels; ++c) {
                const float v = block[static_cast<size_t>(i * info.channels + c)];
                sum += v;
                out.peak = std::max(out.peak, std::fabs(v));
                energy += static_cast<double>(v) * v;
                ++samples;
            }
            out.mono.push_back(sum / static_cast<float>(info.channels));
        }
    }
    sf_close(f);
    out.rmsDb = samples ? 10.0 * std::log10(std::max(energy / samples, 1e-12)) : -120.0;
    return !out.mono.empty();
}

}  // namespace ContentTest

#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ContentTest {

std::string GeneratedPath(const std::string& relative);
// Parses a generated catalog; an unreadable file fails the calling test.
nlohmann::json LoadCatalog(const std::string& name);
bool ResourceExists(const std::string& name, const char* extension);

struct DecodedAudio {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> mono;  // mean of the channels
    std::vector<float> left, right;  // the first two channels (the first twice for mono)
    float peak = 0.0f;        // over every channel
    double rmsDb = -120.0;

    double Seconds() const { return sampleRate ? static_cast<double>(mono.size()) / sampleRate : 0.0; }
};

// Decodes a whole file with libsndfile; returns false when it cannot be read.
bool Decode(const std::string& path, DecodedAudio& out);

}  // namespace ContentTest

#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::PngImage {

// Reads a PNG of any colour type as packed RGBA rows (straight alpha). False with the reason.
bool Read(const std::filesystem::path& file, std::vector<uint8_t>& rgba, int& width, int& height,
          std::string& error);
// Writes packed rows of 3 (RGB) or 4 (RGBA) channels. False with the reason.
bool Write(const std::filesystem::path& file, const uint8_t* pixels, int width, int height, int channels,
           std::string& error);

}  // namespace Engine::PngImage

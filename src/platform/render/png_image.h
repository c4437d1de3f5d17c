#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::PngImage {

// Reads a PNG of any colour type as packed RGBA rows (straight alpha). False with the reason.
bool Read(const std::filesystem::path& file, std::vector<uint8_t>& rgba, int& width, int& height,
          std::string& error);
// The same from bytes in memory (a download). A picture of more than maxPixels is refused from
// its header, before anything is decoded.
bool ReadMemory(const void* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                std::string& error, size_t maxPixels = 4096u * 4096u);
// Writes packed rows of 3 (RGB) or 4 (RGBA) channels. False with the reason.
bool Write(const std::filesystem::path& file, const uint8_t* pixels, int width, int height, int channels,
           std::string& error);

}  // namespace Engine::PngImage

/*
 * Turns PNG data into packed 8-bit RGBA pixels and back through libpng's simplified API. Both
 * readers work in two stages: the header is parsed and its size checked, and only then is the
 * buffer sized and the picture decoded into it. Failures come back as false with the text in
 * error, and width and height are set only on success.
 */
#include "platform/render/png_image.h"

#include <png.h>

#include <cstring>

namespace Engine::PngImage {

bool Read(const std::filesystem::path& file, std::vector<uint8_t>& rgba, int& width, int& height,
          std::string& error) {
    png_image image;
    // libpng expects a zeroed struct with the version filled in before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.string().c_str())) {
        error = image.message;
        return false;
    }
    // Set after the begin call, which fills in the file's own format; this asks the decoder to
    // convert to RGBA.
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        error = "picture size out of range";
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool ReadMemory(const void* data, size_t size, std::vector<uint8_t>& rgba, int& width, int& height,
                std::string& error, size_t maxPixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // The product is checked apart from the sides: 5000 x 4000 passes the side limit, yet its
    // 20,000,000 pixels exceed the default 16,777,216.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384 ||
        static_cast<size_t>(image.width) * image.height > maxPixels) {
        png_image_free(&image);
        error = "picture size out of range (" + std::to_string(image.width) + " x " + std::to_string(image.height) + ")";
        return false;
    }
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool Write(const std::filesystem::path& file, const uint8_t* pixels, int width, int height, int channels,
           std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // Any count other than 4 is taken as RGB, so pixels must then hold width * height * 3 bytes.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, file.string().c_str(), 0, pixels, 0, nullptr)) {
        error = image.message;
        return false;
    }
    return true;
}

}  // namespace Engine::PngImage

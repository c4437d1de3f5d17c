// Shows a picture as someone with a colour-vision deficiency sees it: writes the original and
// its simulation side by side (Machado et al. 2009, full severity), to check the game's
// colour-blind palettes on real screenshots.
//
//   tb_vision_sim deuteranopia|protanopia|tritanopia IN.png OUT.png
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/colour_vision.h"

namespace CV = Engine::ColourVision;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s deuteranopia|protanopia|tritanopia IN.png OUT.png\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    CV::Kind k;
    if (kind == "deuteranopia") k = CV::Kind::Deuteranopia;
    else if (kind == "protanopia") k = CV::Kind::Protanopia;
    else if (kind == "tritanopia") k = CV::Kind::Tritanopia;
    else {
        std::fprintf(stderr, "unknown vision '%s'\n", argv[1]);
        return 2;
    }
    png_image in;
    std::memset(&in, 0, sizeof in);
    in.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&in, argv[2])) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[2], in.message);
        return 1;
    }
    in.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> src(PNG_IMAGE_SIZE(in));
    if (!png_image_finish_read(&in, nullptr, src.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[2], in.message);
        return 1;
    }
    const int w = static_cast<int>(in.width), h = static_cast<int>(in.height);
    const int gap = 16;
    const int ow = 2 * w + gap;
    std::vector<png_byte> out(static_cast<size_t>(ow) * h * 4, 255);
    // A lookup per channel value to linear, so a full screenshot takes a moment.
    double lin[256];
    for (int i = 0; i < 256; ++i) lin[i] = CV::ToLinear(i / 255.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const png_byte* p = &src[(static_cast<size_t>(y) * w + x) * 4];
            png_byte* a = &out[(static_cast<size_t>(y) * ow + x) * 4];
            png_byte* b = &out[(static_cast<size_t>(y) * ow + x + w + gap) * 4];
            std::memcpy(a, p, 4);
            const CV::Rgb s = CV::SimulateLinear(k, {lin[p[0]], lin[p[1]], lin[p[2]]});
            for (int c = 0; c < 3; ++c) b[c] = static_cast<png_byte>(CV::ToSrgb(s[c]) * 255.0 + 0.5);
            b[3] = p[3];
        }
    png_image o;
    std::memset(&o, 0, sizeof o);
    o.version = PNG_IMAGE_VERSION;
    o.width = static_cast<png_uint_32>(ow);
    o.height = static_cast<png_uint_32>(h);
    o.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&o, argv[3], 0, out.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], o.message);
        return 1;
    }
    return 0;
}

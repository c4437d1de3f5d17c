#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/render/texture.h"

namespace Engine {

// A texture of the software backend: premultiplied ARGB texels (0xAARRGGBB), so bilinear
// filtering never darkens transparent edges and both blend modes are one multiply-add.
// A picture may keep fewer texels than its size says (a large picture in a small window): its
// width() and height() stay the picture's, so regions and borders in its texels still hold, and
// the backend maps them onto the texels kept.
class SoftwareTexture final : public Texture {
public:
    // Plain memory, so any software backend can draw it, even after the one that made it closed.
    SoftwareTexture(int w, int h, std::vector<uint32_t> texels) : SoftwareTexture(w, h, w, h, std::move(texels)) {}
    SoftwareTexture(int w, int h, int keptW, int keptH, std::vector<uint32_t> texels)
        : Texture(w, h), keptWidth(keptW), keptHeight(keptH), texels(std::move(texels)) {
        opaque = std::all_of(this->texels.begin(), this->texels.end(), [](uint32_t t) { return t >> 24 == 255u; });
    }

    const uint32_t* Texels() const { return texels.data(); }
    // Every texel has full alpha: drawn with full alpha it covers what is underneath.
    bool Opaque() const { return opaque; }
    // The texels kept, which Texels() holds row by row.
    int TexelWidth() const { return keptWidth; }
    int TexelHeight() const { return keptHeight; }
    bool Reduced() const { return keptWidth != width() || keptHeight != height(); }

private:
    int keptWidth, keptHeight;
    std::vector<uint32_t> texels;
    bool opaque = true;
};

}  // namespace Engine

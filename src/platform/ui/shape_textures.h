#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/texture.h"

namespace Engine {

class DrawBackend;

// Anti-aliased rounded rectangles drawn by the images that have no sprite. They are rasterised
// once per look at output-pixel resolution and cached per display: a small 9-slice texture for
// sliced drawing, or a whole one of the exact size when a radial fill needs real coordinates.
class ShapeTextures {
public:
    struct Slice {
        std::shared_ptr<Texture> texture;
        // Edge width in texels; the texture is square, 2 × border + 2 texels.
        float border = 0;
    };

    // radius: corner radius; outline: ring width (0 = filled); softness: an inward fade of the
    // edge, for glows. All in output pixels.
    static Slice RoundedRect(DrawBackend& backend, float radius, float outline, float softness);
    static std::shared_ptr<Texture> RoundedRectFull(DrawBackend& backend, int width, int height, float radius,
                                                    float outline, float softness);

    // The coverage picture itself: white, straight alpha, rows top to bottom.
    static std::vector<uint8_t> Rasterize(int width, int height, float radius, float outline, float softness);
    static int SliceBorder(float radius, float outline, float softness);

    // The cache's bound, 16 MiB unless set (four 1024-texel glows, or the shapes of every screen
    // at 1080 × 1920 several times over); least recently used textures go first.
    static constexpr std::size_t kDefaultByteBudget = 16u << 20;
    static void SetByteBudget(std::size_t bytes);
    // Bytes of the cached textures (width × height × 4 each).
    static std::size_t Bytes();
    static int CachedCount();
    static void Clear();
};

}  // namespace Engine

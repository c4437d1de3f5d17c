#include "platform/ui/shape_textures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/core/math.h"
#include "platform/core/reset_list.h"
#include "platform/render/draw_backend.h"

namespace Engine {
namespace {

// Large glows and huge panels would make full-size textures expensive; beyond this they scale.
constexpr int kMaxFullSide = 1024;

using Key = std::tuple<int, int, int, int, int>;  // width, height, radius, outline, softness (halves)

struct Cache {
    const DrawBackend* owner = nullptr;
    std::map<Key, std::shared_ptr<Texture>> slices;
    std::map<Key, std::shared_ptr<Texture>> full;
};
Cache& C() {
    static Cache c;
    return c;
}
[[maybe_unused]] const bool registered = ResetList::Add([] { ShapeTextures::Clear(); });

int Half(float v) {
    return static_cast<int>(std::lround(std::max(0.f, v) * 2.f));
}

// Textures belong to the renderer that made them; a new display starts a new cache.
Cache& CacheFor(DrawBackend& backend) {
    auto& c = C();
    if (c.owner != &backend) {
        c.slices.clear();
        c.full.clear();
        c.owner = &backend;
    }
    return c;
}

float Coverage(float sdf, float softness) {
    if (softness > 0.5f) {
        const float t = Mathf::Clamp01(-sdf / softness);
        return t * t * (3.f - 2.f * t);
    }
    return Mathf::Clamp01(0.5f - sdf);
}

}  // namespace

std::vector<uint8_t> ShapeTextures::Rasterize(int width, int height, float radius, float outline,
                                              float softness) {
    width = std::max(1, width);
    height = std::max(1, height);
    std::vector<uint8_t> px(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const float hw = static_cast<float>(width) * 0.5f, hh = static_cast<float>(height) * 0.5f;
    const float r = std::clamp(radius, 0.f, std::min(hw, hh));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Signed distance from the rounded rectangle's edge at the pixel's centre.
            const float qx = std::fabs(static_cast<float>(x) + 0.5f - hw) - (hw - r);
            const float qy = std::fabs(static_cast<float>(y) + 0.5f - hh) - (hh - r);
            const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
            const float sdf = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
            float a = Coverage(sdf, softness);
            if (outline > 0.f) a = std::max(0.f, a - Mathf::Clamp01(0.5f - (sdf + outline)));
            uint8_t* p =
                &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(a * 255.f));
        }
    }
    return px;
}

int ShapeTextures::SliceBorder(float radius, float outline, float softness) {
    return static_cast<int>(std::ceil(std::max({radius, outline, softness, 1.f}))) + 1;
}

ShapeTextures::Slice ShapeTextures::RoundedRect(DrawBackend& backend, float radius, float outline,
                                                float softness) {
    auto& c = CacheFor(backend);
    const Key key{0, 0, Half(radius), Half(outline), Half(softness)};
    const int border = SliceBorder(radius, outline, softness);
    auto& slot = c.slices[key];
    if (!slot) {
        const int side = border * 2 + 2;
        auto pixels = Rasterize(side, side, radius, outline, softness);
        slot = backend.CreateTexture(side, side, pixels.data());
    }
    return {slot, static_cast<float>(border)};
}

std::shared_ptr<Texture> ShapeTextures::RoundedRectFull(DrawBackend& backend, int width, int height,
                                                        float radius, float outline, float softness) {
    auto& c = CacheFor(backend);
    // Oversized requests are rasterised smaller with every length scaled alike; the draw
    // stretches them back.
    const float k =
        std::min(1.f, static_cast<float>(kMaxFullSide) / static_cast<float>(std::max({width, height, 1})));
    const int w = std::max(1, static_cast<int>(std::lround(width * k)));
    const int h = std::max(1, static_cast<int>(std::lround(height * k)));
    const Key key{w, h, Half(radius * k), Half(outline * k), Half(softness * k)};
    if (auto it = c.full.find(key); it != c.full.end()) return it->second;
    // Something animating the size of a filled shape would otherwise grow the cache every frame.
    if (c.full.size() >= 64) c.full.clear();
    auto pixels = Rasterize(w, h, radius * k, outline * k, softness * k);
    auto texture = backend.CreateTexture(w, h, pixels.data());
    c.full[key] = texture;
    return texture;
}

int ShapeTextures::CachedCount() {
    return static_cast<int>(C().slices.size() + C().full.size());
}

void ShapeTextures::Clear() {
    auto& c = C();
    c.slices.clear();
    c.full.clear();
    c.owner = nullptr;
}

}  // namespace Engine

#include "platform/ui/shape_textures.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <tuple>

#include "platform/core/math.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/render/draw_backend.h"

namespace Engine {
namespace {

// Large glows and huge panels would make full-size textures expensive; beyond this they scale.
constexpr int kMaxFullSide = 1024;

using Key = std::tuple<int, int, int, int, int>;  // width, height, radius, outline, softness (halves)

// Slices are small (a few KB) and full shapes at most 4 MiB each; both share one byte budget so
// that a glow animating its size, or many softness values, can never grow the cache without end.
struct Entry {
    std::shared_ptr<Texture> texture;
    std::size_t bytes = 0;
    std::list<Key>::iterator use;
};
struct Table {
    std::map<Key, Entry> byKey;
    std::list<Key> order;  // most recently used first
};

struct Cache {
    const DrawBackend* owner = nullptr;
    Table slices;
    Table full;
    std::size_t bytes = 0;
    std::size_t budget = ShapeTextures::kDefaultByteBudget;
    // Evicted this frame: a frame's draw list may still name them until it is replayed.
    std::vector<std::shared_ptr<Texture>> dropped;
    std::int64_t droppedFrame = -1;
};
Cache& C() {
    static Cache c;
    return c;
}
[[maybe_unused]] const bool registered = ResetList::Add([] {
    ShapeTextures::Clear();
    C().budget = ShapeTextures::kDefaultByteBudget;
});

int Half(float v) {
    return static_cast<int>(std::lround(std::max(0.f, v) * 2.f));
}

void ClearTables(Cache& c) {
    c.slices = {};
    c.full = {};
    c.bytes = 0;
    c.dropped.clear();
}

// Textures belong to the renderer that made them; a new display starts a new cache.
Cache& CacheFor(DrawBackend& backend) {
    auto& c = C();
    if (c.owner != &backend) {
        ClearTables(c);
        c.owner = &backend;
    }
    return c;
}

std::shared_ptr<Texture> Lookup(Table& t, const Key& key) {
    auto it = t.byKey.find(key);
    if (it == t.byKey.end()) return nullptr;
    t.order.splice(t.order.begin(), t.order, it->second.use);
    return it->second.texture;
}

void DropOldest(Cache& c, Table& t) {
    auto it = t.byKey.find(t.order.back());
    c.bytes -= it->second.bytes;
    if (c.droppedFrame != Time::frameCount()) {
        c.dropped.clear();
        c.droppedFrame = Time::frameCount();
    }
    c.dropped.push_back(std::move(it->second.texture));
    t.byKey.erase(it);
    t.order.pop_back();
}

// Least recently used first: the big full shapes go before any slice, since a slice is what
// every panel draws and costs almost nothing. A texture still on screen stays alive with its
// image; the cache only lets go of it.
void EvictToFit(Cache& c, std::size_t incoming) {
    while (c.bytes + incoming > c.budget && !c.full.order.empty()) DropOldest(c, c.full);
    while (c.bytes + incoming > c.budget && !c.slices.order.empty()) DropOldest(c, c.slices);
}

void Insert(Cache& c, Table& t, const Key& key, std::shared_ptr<Texture> texture) {
    const std::size_t bytes =
        texture ? static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()) * 4 : 0;
    EvictToFit(c, bytes);
    t.order.push_front(key);
    t.byKey[key] = Entry{std::move(texture), bytes, t.order.begin()};
    c.bytes += bytes;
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
    auto texture = Lookup(c.slices, key);
    if (!texture) {
        const int side = border * 2 + 2;
        auto pixels = Rasterize(side, side, radius, outline, softness);
        texture = backend.CreateTexture(side, side, pixels.data());
        Insert(c, c.slices, key, texture);
    }
    return {texture, static_cast<float>(border)};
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
    if (auto texture = Lookup(c.full, key)) return texture;
    auto pixels = Rasterize(w, h, radius * k, outline * k, softness * k);
    auto texture = backend.CreateTexture(w, h, pixels.data());
    Insert(c, c.full, key, texture);
    return texture;
}

int ShapeTextures::CachedCount() {
    return static_cast<int>(C().slices.byKey.size() + C().full.byKey.size());
}

std::size_t ShapeTextures::Bytes() {
    return C().bytes;
}

void ShapeTextures::SetByteBudget(std::size_t bytes) {
    auto& c = C();
    c.budget = bytes;
    EvictToFit(c, 0);
}

void ShapeTextures::Clear() {
    auto& c = C();
    ClearTables(c);
    c.owner = nullptr;
}

}  // namespace Engine

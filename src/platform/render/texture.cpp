#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/render/draw_backend.h"
#include "platform/render/png_image.h"
#include "platform/storage/resources.h"

namespace Engine {
namespace {

// Looked up by a view of the name, so a draw that asks for a cached picture allocates nothing.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<Texture>, NameHash, std::equal_to<>> byName;
    std::shared_ptr<Texture> placeholder;
    std::shared_ptr<Texture> glow;
    DrawBackend* owner = nullptr;  // the backend the cached textures belong to
    uint64_t generation = 1;
    // The picture size the cached textures were made for; another one that needs more texels
    // (the window grew) loads them again.
    int pictureWidth = 0, pictureHeight = 0;
    // Pictures dropped for sharper ones this frame: its draw list may still name them.
    std::vector<std::shared_ptr<Texture>> dropped;
    int64_t droppedFrame = -1;
};

Cache& C() {
    static Cache c;
    return c;
}

[[maybe_unused]] const bool registered = ResetList::Add([] { Textures::Clear(); });

// One texel kept in this many each way for a large picture drawn into a picture of this size.
int ScaleReduction(int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return 1;
    // The scale the canvas is drawn at, whichever side it fits by.
    const double scale = std::max(static_cast<double>(pictureWidth) / Textures::kReferenceWidth,
                                  static_cast<double>(pictureHeight) / Textures::kReferenceHeight);
    int factor = 1;
    while (factor < Textures::kMaxReduction && scale * factor * 2 <= 1.0 + 1e-9) factor *= 2;
    return factor;
}

// Whether pictures made for a drawn picture of one size keep fewer texels than another needs.
bool Coarser(int fromW, int fromH, int toW, int toH) {
    return ScaleReduction(fromW, fromH) > ScaleReduction(toW, toH);
}

// The cache belongs to one backend; a different current backend means the old textures are void.
DrawBackend* Backend() {
    DrawBackend* b = DrawBackend::Current();
    auto& c = C();
    if (b != c.owner) {
        Textures::Clear();
        c.owner = b;
    }
    if (b && (b->Width() != c.pictureWidth || b->Height() != c.pictureHeight)) {
        if (Coarser(c.pictureWidth, c.pictureHeight, b->Width(), b->Height()) && !c.byName.empty()) {
            // The window grew past what the kept texels serve: the pictures load again, sharper.
            if (c.droppedFrame != Time::frameCount()) {
                c.dropped.clear();
                c.droppedFrame = Time::frameCount();
            }
            for (auto& [name, texture] : c.byName) c.dropped.push_back(std::move(texture));
            c.byName.clear();
            ++c.generation;
            Log::Infof("Textures: the drawn area grew to {}x{}; its pictures load again with more texels", b->Width(),
                       b->Height());
        }
        // A smaller window keeps the sharper pictures it has.
        if (c.byName.empty() || !Coarser(b->Width(), b->Height(), c.pictureWidth, c.pictureHeight)) {
            c.pictureWidth = b->Width();
            c.pictureHeight = b->Height();
        }
    }
    if (c.droppedFrame != Time::frameCount() && !c.dropped.empty()) c.dropped.clear();
    return b;
}

std::shared_ptr<Texture> MakePlaceholder(DrawBackend& b) {
    constexpr int kSize = 64, kCell = 8;
    std::vector<uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            uint8_t* p = &px[(y * kSize + x) * 4];
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    auto t = b.CreateTexture(kSize, kSize, px.data());
    if (t) t->MarkPlaceholder();
    return t;
}

std::shared_ptr<Texture> MakeGlow(DrawBackend& b) {
    constexpr int kSize = 64;
    std::vector<uint8_t> px(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float dx = (x + 0.5f) / kSize * 2.f - 1.f, dy = (y + 0.5f) / kSize * 2.f - 1.f;
            const float r = std::sqrt(dx * dx + dy * dy);
            // A bright core with a long soft tail reads as light rather than as a disc.
            const float f = Mathf::Clamp01(1.f - r);
            const float a = 0.65f * f * f * f + 0.35f * f * f;
            uint8_t* p = &px[(y * kSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(Mathf::Clamp01(a) * 255.f));
        }
    return b.CreateTexture(kSize, kSize, px.data());
}

std::string_view CacheKey(std::string_view name) {
    if (name.size() > 4 && name.ends_with(".png")) name.remove_suffix(4);
    return name;
}

struct Decoded {
    bool ok = false;
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    std::string error;
};

Decoded DecodeFile(const std::filesystem::path& file) {
    Decoded d;
    d.ok = PngImage::Read(file, d.px, d.w, d.h, d.error);
    return d;
}

// Pictures being decoded on a worker, by cache key; touched on the main thread only.
std::map<std::string, std::future<Decoded>, std::less<>>& Prefetched() {
    static std::map<std::string, std::future<Decoded>, std::less<>> pending;
    return pending;
}

std::shared_ptr<Texture> Decode(DrawBackend& b, const std::string& key) {
    Decoded d;
    if (auto it = Prefetched().find(key); it != Prefetched().end()) {
        d = it->second.get();
        Prefetched().erase(it);
    } else {
        const auto file = Resources::Find(key, {".png"});
        if (!file) {
            Log::Errorf("Texture \"{}\" not found; drawing a placeholder", key);
            return nullptr;
        }
        d = DecodeFile(*file);
    }
    if (!d.ok) {
        Log::Errorf("Texture \"{}\" cannot be read ({}); drawing a placeholder", key, d.error);
        return nullptr;
    }
    const int factor = Textures::ReductionFor(C().pictureWidth, C().pictureHeight, d.w, d.h);
    return factor > 1 ? b.CreateReducedTexture(d.w, d.h, d.px.data(), factor) : b.CreateTexture(d.w, d.h, d.px.data());
}

}  // namespace

std::shared_ptr<Texture> Textures::Load(std::string_view resourceName) {
    DrawBackend* b = Backend();
    if (!b) return nullptr;
    auto& cache = C().byName;
    if (auto it = cache.find(CacheKey(resourceName)); it != cache.end()) return it->second;
    const std::string key(CacheKey(resourceName));
    std::shared_ptr<Texture> t = Resources::IsSafeName(key) ? Decode(*b, key) : nullptr;
    if (!t) {
        if (!Resources::IsSafeName(key)) Log::Errorf("Texture \"{}\" refused; drawing a placeholder", key);
        t = Placeholder();
    }
    cache.emplace(key, t);
    return t;
}

void Textures::Prefetch(std::string_view resourceName) {
    const std::string key(CacheKey(resourceName));
    if (!Resources::IsSafeName(key) || Prefetched().count(key) || C().byName.count(key)) return;
    // A picture that is not there is left to Load, which says so.
    const auto file = Resources::Find(key, {".png"});
    if (!file) return;
    Prefetched().emplace(key, std::async(std::launch::async, [path = *file] { return DecodeFile(path); }));
}

std::shared_ptr<Texture> Textures::FromPixels(int width, int height, const uint8_t* rgba) {
    DrawBackend* b = Backend();
    if (!b || width <= 0 || height <= 0 || !rgba) return nullptr;
    return b->CreateTexture(width, height, rgba);
}

std::shared_ptr<Texture> Textures::Placeholder() {
    DrawBackend* b = Backend();
    if (!b) return nullptr;
    if (!C().placeholder) C().placeholder = MakePlaceholder(*b);
    return C().placeholder;
}

std::shared_ptr<Texture> Textures::Glow() {
    DrawBackend* b = Backend();
    if (!b) return nullptr;
    if (!C().glow) C().glow = MakeGlow(*b);
    return C().glow;
}

void Textures::Clear() {
    auto& c = C();
    c.byName.clear();
    c.placeholder.reset();
    c.glow.reset();
    c.owner = nullptr;
    c.pictureWidth = c.pictureHeight = 0;
    c.dropped.clear();
    ++c.generation;
}

uint64_t Textures::Generation() {
    return C().generation;
}

int Textures::ReductionFor(int pictureWidth, int pictureHeight, int textureWidth, int textureHeight) {
    if (std::max(textureWidth, textureHeight) < kReducedFromSide) return 1;
    return ScaleReduction(pictureWidth, pictureHeight);
}

}  // namespace Engine

/*
 * Turns text into pictures once and hands the same picture to whoever asks with an equal key. Get
 * looks the key up and, on a miss, rasterises fill and outline, makes room under the byte budget
 * and stores the entry. EnsureTextures later uploads those pictures to a backend and frees the
 * pixels, rendering them again from the entry's key if another backend draws it. Entries, byte
 * total, budget and use clock share one state, which a registered reset puts back to its defaults.
 */
#include "platform/ui/text_cache.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/core/time.h"
#include "platform/render/draw_backend.h"
#include "platform/ui/font_faces.h"
#include "platform/ui/text_raster.h"

namespace Engine {
namespace {

struct KeyHash {
    size_t operator()(const TextCache::Key& k) const {
        size_t h = std::hash<std::string>()(k.text);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(static_cast<size_t>(k.style));
        mix(static_cast<size_t>(k.pixelSize));
        mix(static_cast<size_t>(k.wrapWidth));
        mix(static_cast<size_t>(k.wrapAlign));
        mix(static_cast<size_t>(k.outline));
        return h;
    }
};

// bytes must stay the sum of Bytes() over the entries, so whatever adds or erases an entry adjusts
// it too. useClock is a counter, not a time: a higher lastUsed means a later lookup.
struct State {
    std::unordered_map<TextCache::Key, std::shared_ptr<TextCache::Entry>, KeyHash> entries;
    int64_t rasterCount = 0;
    int64_t useClock = 0;
    size_t budget = TextCache::kDefaultByteBudget;
    size_t bytes = 0;
};

State& S() {
    static State s;
    return s;
}

[[maybe_unused]] const bool registered = ResetList::Add([] {
    S().entries.clear();
    S().rasterCount = 0;
    S().useClock = 0;
    S().budget = TextCache::kDefaultByteBudget;
    S().bytes = 0;
});

// Least recently used first, until the entries fit the budget with room for `incoming` bytes.
// An entry a label still shows stays alive with that label; the cache only lets go of it.
void EvictToFit(State& s, size_t incoming) {
    // With nothing left to drop, an incoming picture larger than the whole budget is still let in.
    if (s.bytes + incoming <= s.budget || s.entries.empty()) return;
    std::vector<std::pair<int64_t, const TextCache::Key*>> order;
    order.reserve(s.entries.size());
    for (const auto& [k, e] : s.entries) order.emplace_back(e->lastUsed, &k);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keys are copied because the pointers in order point into the map, and erasing an entry
    // destroys the key it points to. Example: budget 100, held 90, incoming 30. Dropping a 15-byte
    // entry leaves 75, still too much with 30; dropping a 10-byte one leaves 65, which fits.
    std::vector<TextCache::Key> drop;
    size_t bytes = s.bytes;
    for (const auto& [used, key] : order) {
        if (bytes + incoming <= s.budget) break;
        bytes -= s.entries.at(*key)->Bytes();
        drop.push_back(*key);
    }
    for (const auto& k : drop) s.entries.erase(k);
    s.bytes = bytes;
}

}  // namespace

TextBitmap TextCache::Rasterize(const Key& key, bool outline) {
    if (key.text.empty() || key.pixelSize <= 0) return {};
    TextRaster::Face* font = FontFaces::Get(key.style, key.pixelSize);
    if (!font) return {};
    const bool multiLine = key.wrapWidth > 0 || key.text.find('\n') != std::string::npos;
    TextBitmap b;
    std::string error;
    if (!TextRaster::Render(font, key.text, multiLine, key.wrapWidth, key.wrapAlign, outline ? key.outline : 0, b,
                            error)) {
        Log::Warningf("Text: could not render \"{}\": {}", key.text.substr(0, 40), error);
        return {};
    }
    // Counts pictures, not labels: an outlined entry adds two, and a failed render adds none.
    ++S().rasterCount;
    return b;
}

void TextCache::Measure(const std::string& text, FontStyle style, int pixelSize, int& width, int& height) {
    width = height = 0;
    TextRaster::Face* font = text.empty() || pixelSize <= 0 ? nullptr : FontFaces::Get(style, pixelSize);
    if (!font) return;
    TextRaster::Measure(font, text, width, height);
}

std::shared_ptr<TextCache::Entry> TextCache::Get(const Key& key) {
    auto& s = S();
    if (auto it = s.entries.find(key); it != s.entries.end()) {
        it->second->lastUsed = ++s.useClock;
        return it->second;
    }
    auto e = std::make_shared<Entry>();
    e->fill = Rasterize(key, false);
    // A fill that could not be rendered has width 0, so its outline is not tried.
    if (key.outline > 0 && e->fill.width > 0) e->outline = Rasterize(key, true);
    e->lastUsed = ++s.useClock;
    e->key = key;
    // Fixed here for the entry's life, so eviction subtracts exactly what was added, even after
    // the pixels are freed. 16,000 bytes of pixels count as 32,000.
    e->bytes = 2 * (e->fill.rgba.size() + e->outline.rgba.size());
    // Runs before the insert, so the new entry can't be chosen for eviction. An entry whose render
    // failed is stored as well, at 0 bytes, and later lookups return it without trying again.
    EvictToFit(s, e->Bytes());
    s.entries[key] = e;
    s.bytes += e->Bytes();
    return e;
}

void TextCache::EnsureTextures(Entry& e, DrawBackend& backend) {
    if (e.textureOwner != &backend) {
        e.fillTexture.reset();
        e.outlineTexture.reset();
        e.textureOwner = &backend;
    }
    // Width outlives the pixels, so a positive width with empty rgba means the picture was
    // uploaded earlier and has to be rendered again.
    const bool needFill = !e.fillTexture && e.fill.width > 0, needOutline = !e.outlineTexture && e.outline.width > 0;
    if (!needFill && !needOutline) return;
    if (needFill && e.fill.rgba.empty()) e.fill = Rasterize(e.key, false);
    if (needOutline && e.outline.rgba.empty()) e.outline = Rasterize(e.key, true);
    if (needFill && !e.fill.rgba.empty())
        e.fillTexture = backend.CreateTexture(e.fill.width, e.fill.height, e.fill.rgba.data());
    if (needOutline && !e.outline.rgba.empty())
        e.outlineTexture = backend.CreateTexture(e.outline.width, e.outline.height, e.outline.rgba.data());
    // The textures hold the pixels now.
    if (e.fillTexture) std::vector<uint8_t>().swap(e.fill.rgba);
    // Swapping with a temporary gives the memory back, where clear() would keep the capacity. If
    // no texture was made, the pixels stay for the next attempt.
    if (e.outlineTexture) std::vector<uint8_t>().swap(e.outline.rgba);
}

int64_t TextCache::RasterCount() {
    return S().rasterCount;
}
int TextCache::Size() {
    return static_cast<int>(S().entries.size());
}
void TextCache::SetByteBudget(size_t bytes) {
    S().budget = bytes;
    EvictToFit(S(), 0);
}
size_t TextCache::Bytes() {
    return S().bytes;
}
// Budget, raster count and use clock carry on unchanged.
void TextCache::Clear() {
    S().entries.clear();
    S().bytes = 0;
}

}  // namespace Engine

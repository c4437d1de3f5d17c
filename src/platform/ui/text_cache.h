#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/font.h"

namespace Engine {

class DrawBackend;
class Texture;

enum class TextWrapAlign { Left, Center, Right };

// White glyphs with straight alpha; labels tint them, so a colour change never re-renders.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Rendered labels keyed by string, style, pixel size, wrap width and outline. A label looks up
// its key only when one of those changed. The cache is bounded in bytes (each entry counts its
// pictures and their textures); the least recently used entries go first. Numbers that change
// every hit never come here: they are drawn from the glyph atlas.
class TextCache {
public:
    struct Key {
        std::string text;
        FontStyle style = FontStyle::Regular;
        int pixelSize = 0;
        int wrapWidth = 0;  // pixels; 0 = break only at '\n'
        TextWrapAlign wrapAlign = TextWrapAlign::Left;
        int outline = 0;  // pixels
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        // The sizes stay; the pixels are let go once textures hold them (a backend's texture is
        // a copy), and rendered again from the key if another backend needs its own.
        TextBitmap fill;
        TextBitmap outline;  // empty without an outline; larger than fill by 2 × outline
        // Made on first draw for the backend that draws it.
        std::shared_ptr<Texture> fillTexture, outlineTexture;
        const DrawBackend* textureOwner = nullptr;
        int64_t lastUsed = 0;
        Key key;
        // The pictures and as much again for their textures, as rendered (what the entry
        // costs at its largest, while both exist).
        std::size_t bytes = 0;
        std::size_t Bytes() const { return bytes; }
    };

    static std::shared_ptr<Entry> Get(const Key& key);
    // The entry's textures for this backend, made when missing.
    static void EnsureTextures(Entry& entry, DrawBackend& backend);

    // How many times text was rasterised since the last reset (tests read it).
    static int64_t RasterCount();
    static int Size();
    // The bound, 24 MiB unless set: the menu's whole song list at 1080 × 1920 fits several times.
    static constexpr std::size_t kDefaultByteBudget = 24u << 20;
    static void SetByteBudget(std::size_t bytes);
    // Bytes held by the cached entries (pictures and their textures).
    static std::size_t Bytes();
    static void Clear();

    // Rasterises without caching (the cache calls this on a miss).
    static TextBitmap Rasterize(const Key& key, bool outline);
    // Pixel extent of a string at a size without rendering it.
    static void Measure(const std::string& text, FontStyle style, int pixelSize, int& width, int& height);
};

}  // namespace Engine

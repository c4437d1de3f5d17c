#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/ui/font.h"
#include "platform/ui/text_cache.h"

namespace Engine {

class DrawBackend;
class Texture;

// Numbers that change with every hit (score, combo, coins, a countdown) drawn glyph by glyph
// from one picture per style, size and outline, instead of a new rendered picture and texture
// per string: a score that climbs for twenty minutes makes no new pictures at all.
class GlyphAtlas {
public:
    // The characters an atlas holds; a text with any other character is drawn whole. K: a
    // score past ten thousand shows in thousands ("24.5K"), a new string every 100 points.
    static constexpr std::string_view kCharacters = "0123456789+-x.,:%/ K";
    // The atlases kept, in bytes (pictures and their textures; least recently used dropped
    // first): 8 MiB, some forty atlases of HUD sizes at 1080 × 1920, one being a few kilobytes
    // to a few hundred. Atlases the last two frames used stay even over it.
    static constexpr std::size_t kByteBudget = 8u << 20;

    struct Glyph {
        int x = 0;        // left edge in the atlas picture
        int width = 0;    // advance; the picture's cell is as wide
        bool present = false;
    };
    struct Atlas {
        int height = 0;   // of a fill glyph's cell
        int outline = 0;  // pixels; outline cells are 2 × outline wider and taller
        TextBitmap fill, outlined;
        std::array<Glyph, 128> fillGlyphs{}, outlineGlyphs{};
        std::shared_ptr<Texture> fillTexture, outlineTexture;
        const DrawBackend* textureOwner = nullptr;
        std::int64_t lastUsed = 0;
        std::int64_t lastFrame = -2;  // the frame that last used it
        // The pictures and, once made, as much again for their textures.
        std::size_t Bytes() const { return 2 * (fill.rgba.size() + outlined.rgba.size()); }
    };

    static bool Covers(std::string_view text);
    // The atlas for a style, pixel size and outline, made on first use.
    static Atlas* Get(FontStyle style, int pixelSize, int outline);
    static void EnsureTextures(Atlas& atlas, DrawBackend& backend);
    // Width in pixels of text drawn from the atlas (fill cells).
    static int Width(const Atlas& atlas, std::string_view text);

    // Tests: atlases made since the last reset, and how many are kept.
    static std::int64_t BuildCount();
    static std::size_t Size();
    static std::size_t Bytes();
    static void Clear();
};

}  // namespace Engine

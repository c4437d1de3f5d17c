#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

// A picture the draw backend can draw. Backends derive their own kinds; game code only sees size.
class Texture {
public:
    virtual ~Texture() = default;
    int width() const { return widthPx; }
    int height() const { return heightPx; }
    // Set when this stands in for a picture that could not be loaded.
    bool isPlaceholder() const { return placeholder; }
    // Unique for the life of the process (an address may be reused by a later texture), so a
    // frame can tell whether it draws the same pictures as the last one.
    uint64_t serial() const { return serialNo; }
    void MarkPlaceholder() { placeholder = true; }

protected:
    Texture(int w, int h) : widthPx(w), heightPx(h), serialNo(NextSerial()) {}

private:
    int widthPx = 0;
    int heightPx = 0;
    bool placeholder = false;
    uint64_t serialNo;
    static uint64_t NextSerial() {
        static std::atomic<uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
};

class Textures {
public:
    // A PNG picture from the resources, by name with or without ".png", cached by name. A missing
    // or broken picture gives a magenta/black checker and one log line naming it; later loads of
    // the same name return the same placeholder silently. Null when no display is open.
    static std::shared_ptr<Texture> Load(std::string_view resourceName);
    // A picture made at run time from packed RGBA rows (a download); not cached. Null when no
    // display is open.
    static std::shared_ptr<Texture> FromPixels(int width, int height, const uint8_t* rgba);
    // The checker itself, for anything else that needs a visible stand-in.
    static std::shared_ptr<Texture> Placeholder();
    // A soft white disc fading to transparent at its rim: glows, particles, halos.
    static std::shared_ptr<Texture> Glow();
    // Starts decoding a picture on a worker thread, for a Load of the same name that will come
    // (the first scene's large pictures, while the window opens). Load takes the decoded rows
    // when it comes; decoding them is all that moves, the picture and its messages are the same.
    static void Prefetch(std::string_view resourceName);
    // Drops the cache (the display does this on close, since textures belong to its renderer).
    static void Clear();
    // Changes at every Clear, so holders of a texture know when to load it again.
    static uint64_t Generation();

    // Pictures are made for the 1080x1920 canvas every screen is laid out on, and none is drawn
    // larger than its own size there. In a picture at most half that size (the default window
    // is 540x960), a large picture keeps one texel in two each way: a quarter of the memory and
    // the same look (better, where it was drawn smaller than half: bilinear sampling of the whole
    // picture shimmers). Small pictures (icons, under kReducedFromSide texels on their longer
    // side) are kept whole: they cost little and some are drawn above their size.
    static constexpr int kReferenceWidth = 1080, kReferenceHeight = 1920;
    static constexpr int kReducedFromSide = 512;
    static constexpr int kMaxReduction = 4;
    // 1, 2 or 4: one texel kept in this many each way, for a picture of this size drawn into a
    // picture (the window's drawn area) of the given size.
    static int ReductionFor(int pictureWidth, int pictureHeight, int textureWidth, int textureHeight);
};

}  // namespace Engine

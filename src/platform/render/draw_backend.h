#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/math.h"

namespace Engine {

class Texture;

// Output pixels, y down, origin at the top-left of the drawable area.
struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Vertex2D {
    float x, y;
    Color color;
    float u, v;
};

enum class BlendMode { Alpha, Additive };

// Whole output pixels [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    int64_t Area() const { return Empty() ? 0 : int64_t{x1 - x0} * (y1 - y0); }
    constexpr bool operator==(const PixelRect&) const = default;
};

// A soft round light: its colour at the centre, fading to nothing at the rim of the ellipse of
// radii (rx, ry), through these levels at these shares of the radius, linearly in between.
constexpr std::array<float, 4> kGlowRadii = {0.f, 0.22f, 0.5f, 1.f};
constexpr std::array<float, 4> kGlowLevels = {1.f, 0.5f, 0.17f, 0.f};

// A glow as triangles a GPU shades linearly: a fan and rings, fewer for small lights. Light
// (additive) fades its colour, paint (alpha) its alpha.
struct GlowMesh {
    GlowMesh(Vector2 centre, Vector2 radii, Color color, BlendMode blend);
    std::array<Vertex2D, 1 + 3 * 20> vertices;
    std::array<int, 3 * 20 * (1 + 2 * 2)> indices;
    int vertexCount = 0, indexCount = 0;
};

// Across a soft band (a line of light) from its middle to its side, as shares of the half
// width: its level there, linearly in between, the same on both sides.
constexpr std::array<float, 3> kBandOffsets = {0.f, 0.4f, 1.f};
constexpr std::array<float, 3> kBandLevels = {1.f, 0.27f, 0.f};

// A soft band from a to b, halfA and halfB pixels from its middle to each side at either end,
// its colour going from ca to cb along it, as triangles a GPU shades linearly: four strips
// across it. Light (additive) fades its colour, paint (alpha) its alpha. Nothing when a and b
// are too close to give it a direction (vertexCount 0).
struct BandMesh {
    BandMesh(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb, BlendMode blend);
    std::array<Vertex2D, 10> vertices;
    static constexpr std::array<int, 24> kIndices = {0, 5, 6, 0, 6, 1, 1, 6, 7, 1, 7, 2,
                                                     2, 7, 8, 2, 8, 3, 3, 8, 9, 3, 9, 4};
    int vertexCount = 0;
};

// Everything that draws goes through this: the world pass, the UI canvas and tools. One backend
// is current while a display is open; with none (pure simulation) renderers skip drawing.
class DrawBackend {
public:
    virtual ~DrawBackend() = default;

    // Null when nothing draws.
    static DrawBackend* Current();
    // The display makes its backend current on open and clears it on close.
    static void SetCurrent(DrawBackend* backend);

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Clear(Color c) = 0;
    virtual void FillRect(const RectF& r, Color c, BlendMode b = BlendMode::Alpha) = 0;
    // src null = the whole texture; the rotation turns about the centre of dst.
    virtual void DrawTexture(const Texture& t, const RectF* src, const RectF& dst, Color tint,
                             float angleDegrees = 0, BlendMode b = BlendMode::Alpha) = 0;
    // Triangles; indices may be empty for a plain triangle list. t null = untextured.
    virtual void DrawGeometry(const Texture* t, std::span<const Vertex2D> v, std::span<const int> indices,
                              BlendMode b = BlendMode::Alpha) = 0;
    virtual void SetClip(const RectF* r) = 0;
    // rgba: w*h*4 bytes, straight (not premultiplied) alpha, rows top to bottom.
    virtual std::shared_ptr<Texture> CreateTexture(int w, int h, const uint8_t* rgba) = 0;
    // The same picture (its size is w x h) keeping only one texel in `factor` each way, for a
    // picture that is never drawn larger than 1/factor of its size; a backend that cannot keep
    // fewer texels keeps them all.
    virtual std::shared_ptr<Texture> CreateReducedTexture(int w, int h, const uint8_t* rgba, int /*factor*/) {
        return CreateTexture(w, h, rgba);
    }

    // A backend whose picture stays as drawn between frames can have part of it drawn again.
    // The stamp changes with every change to the picture; 0: the picture is not kept (a GPU
    // renderer's back buffer), so every drawn frame is drawn whole.
    virtual uint64_t PictureStamp() const { return 0; }
    // Only pixels inside the scissor change, and each gets exactly what drawing without it would
    // give (unlike SetClip, which is part of what is drawn). Null: none. Kept pictures only.
    virtual void SetScissor(const PixelRect* /*r*/) {}
    // A kept picture can also keep one copy of itself aside and put it back later, inside the
    // scissor: a frame whose first calls are the last frame's starts from their picture instead
    // of drawing them again. False: the backend keeps no copies.
    virtual bool KeepCopy() { return false; }
    virtual bool RestoreCopy() { return false; }
    virtual void DropCopy() {}
    // Whether these triangles, drawn untinted, cover every pixel of the picture with opaque
    // texels, so that the picture after them is theirs alone and the same triangles with one
    // tint on every vertex give that picture times the tint, channel by channel (a background
    // that flashes). Such a call may end what a copy keeps; RestoreCopyTinted then puts the
    // copy back as that call drawn with `tint` would have left it.
    virtual bool CoversUntinted(const Texture* /*t*/, std::span<const Vertex2D> /*v*/,
                                std::span<const int> /*indices*/, BlendMode /*b*/) const {
        return false;
    }
    virtual bool RestoreCopyTinted(Color /*tint*/) { return false; }

    // Whether DrawGlow draws the glow's own round falloff (a pixel at a time, no facets) rather
    // than its triangles; callers then hand it glows instead of their triangles.
    virtual bool DrawsGlows() const { return false; }
    // By default the glow's triangles.
    virtual void DrawGlow(Vector2 centre, Vector2 radii, Color color, BlendMode b);
    // The same for soft bands (see BandMesh): whether DrawBand draws the band's profile across
    // it at each pixel rather than its strips of triangles.
    virtual bool DrawsBands() const { return false; }
    // By default the band's triangles.
    virtual void DrawBand(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb, BlendMode blend);
};

}  // namespace Engine

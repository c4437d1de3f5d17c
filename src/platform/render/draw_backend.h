#pragma once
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
};

}  // namespace Engine

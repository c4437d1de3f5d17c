#pragma once
#include <cstdint>

#include "platform/render/draw_backend.h"

namespace Engine {

class SoftwareTexture;

// A triangle as the rasteriser takes it: pixel positions, premultiplied colour in 0..255 and
// texture coordinates in texels.
struct RasterVertex {
    float x, y;
    float r, g, b, a;
    float u, v;
};

// Scan-converts triangles into an opaque ARGB8888 picture: pixel centres, top-left fill rule,
// colour and texture coordinates interpolated across the triangle, bilinear texture sampling,
// alpha and additive blending as SDL defines them.
class SoftwareRaster {
public:
    // Eight pixels at a time where the processor can (AVX2; on by default where it is), else
    // four (SSE2). Both give the same bits; tests draw both ways. Says whether it is on now.
    static bool UseWideVectors(bool on);
    static bool WideVectors();
    // Glows also sixteen lanes a vector where the processor has AVX-512 (on by default where it
    // is; used only while the eight-pixel code is): the same bits again. Says whether it is on.
    static bool UseWidestVectors(bool on);
    // A glow leaves out the pixels past the ring where it comes to no level (they stay as they
    // are); off, it draws every pixel out to its rim. Both give the same bits; tests draw both.
    static void CutGlowsShort(bool on);

    void SetTarget(uint32_t* pixels, int width, int height);
    // Pixels outside [x0, x1) x [y0, y1) are left alone.
    void SetClip(int x0, int y0, int x1, int y1);
    void ClearClip() { SetClip(0, 0, width, height); }
    // Only pixels inside [x0, x1) x [y0, y1) are written, each with exactly the value drawing
    // without it gives: spans keep the start the clip gives them and are only cut.
    void SetScissor(int x0, int y0, int x1, int y1);
    void ClearScissor() { SetScissor(0, 0, width, height); }

    // Inside the scissor.
    void Fill(uint32_t argb);
    // Inside the scissor: the pixels of another picture of the same size.
    void CopyIn(const uint32_t* from);
    // CopyIn, every channel times the colour `tint` (premultiplied 0..255, as a vertex takes it)
    // in the steps a textured span tints an opaque texel with: the picture an opaque untinted
    // cover drew, as the same cover drawn with that tint would have drawn it.
    void CopyInTinted(const uint32_t* from, const RasterVertex& tint);
    // Texture sampling stays inside the texel rectangle `region` (x0, y0, x1, y1 inclusive; null:
    // the whole texture), so filtering never bleeds in from neighbours on a sprite sheet.
    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c,
                  const SoftwareTexture* texture, BlendMode blend, const int* region = nullptr);
    // A glow (see kGlowLevels) centred at (cx, cy) with radii rx, ry, its colour premultiplied
    // as a vertex's: each pixel takes the falloff at its own distance from the centre.
    void Glow(float cx, float cy, float rx, float ry, const RasterVertex& color, BlendMode blend);
    // A soft band (see kBandLevels) from a to b, ha and hb pixels from its middle to each side
    // at either end, its colour (premultiplied, as a vertex's) going from a's to b's: each pixel
    // takes the profile across the band and the colour along it at its own position.
    void Band(const RasterVertex& a, const RasterVertex& b, float ha, float hb, BlendMode blend);
    // An axis-aligned copy at 1:1 scale, texel for pixel (text labels), modulated by colour.
    void Copy(const SoftwareTexture& texture, int srcX, int srcY, int w, int h, int dstX, int dstY,
              const uint32_t modulate[4], BlendMode blend);

private:
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
    int scissorX0 = 0, scissorY0 = 0, scissorX1 = 0, scissorY1 = 0;
};

}  // namespace Engine

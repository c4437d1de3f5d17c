#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/backend/headless/software_raster.h"
#include "platform/render/draw_backend.h"

namespace Engine {

// DrawBackend on the CPU into a picture in memory: headless runs (no display, no window, no video
// driver) and windows whose renderer is not accelerated, which then only show the picture. SDL's
// own software renderer blends each triangle through a temporary surface of its bounding box,
// far too slow for the play field; this rasteriser draws spans straight into the picture.
class SoftwareDrawBackend final : public DrawBackend {
public:
    SoftwareDrawBackend(int width, int height);

    // A new picture size (a window's drawn area changed); the picture starts black, in the
    // backend's own memory. Textures stay valid: they are plain memory.
    void Resize(int width, int height);

    // Opaque 0xAARRGGBB pixels, rows top to bottom, wherever the picture is drawn.
    std::span<const uint32_t> Pixels() const { return {target, static_cast<size_t>(width) * height}; }

    // Draws into `memory` from now on (width x height pixels, rows one after the other: a
    // window's own surface, so showing a frame copies nothing), the picture moved there first
    // when keepPicture. Null: back into the backend's own memory. Not keeping the picture
    // leaves it black; for memory that may already be gone.
    void DrawInto(uint32_t* memory, bool keepPicture);
    bool DrawsElsewhere() const { return target != pixels.data(); }

    int Width() const override { return width; }
    int Height() const override { return height; }
    void Clear(Color c) override;
    void FillRect(const RectF& r, Color c, BlendMode b = BlendMode::Alpha) override;
    void DrawTexture(const Texture& t, const RectF* src, const RectF& dst, Color tint, float angleDegrees = 0,
                     BlendMode b = BlendMode::Alpha) override;
    void DrawGeometry(const Texture* t, std::span<const Vertex2D> v, std::span<const int> indices,
                      BlendMode b = BlendMode::Alpha) override;
    void SetClip(const RectF* r) override;
    std::shared_ptr<Texture> CreateTexture(int w, int h, const uint8_t* rgba) override;
    std::shared_ptr<Texture> CreateReducedTexture(int w, int h, const uint8_t* rgba, int factor) override;
    uint64_t PictureStamp() const override { return stamp; }
    void SetScissor(const PixelRect* r) override;
    bool KeepCopy() override;
    bool RestoreCopy() override;
    void DropCopy() override;
    bool CoversUntinted(const Texture* t, std::span<const Vertex2D> v, std::span<const int> indices,
                        BlendMode b) const override;
    bool RestoreCopyTinted(Color tint) override;
    bool DrawsGlows() const override { return true; }
    void DrawGlow(Vector2 centre, Vector2 radii, Color color, BlendMode b) override;
    bool DrawsBands() const override { return true; }
    void DrawBand(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb, BlendMode blend) override;

private:
    void Changed();

    int width, height;
    std::vector<uint32_t> pixels;  // the backend's own picture; empty while drawing elsewhere
    uint32_t* target = nullptr;    // where the picture is
    std::vector<uint32_t> copy;  // empty: none kept
    SoftwareRaster raster;
    std::vector<RasterVertex> scratch;
    uint64_t stamp = 0;
};

}  // namespace Engine

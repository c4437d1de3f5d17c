#pragma once
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/render/draw_backend.h"

namespace Engine {

// DrawBackend over an SDL_Renderer: a window's accelerated renderer, or the software renderer
// on an offscreen surface. Drawing goes to the current viewport (the letterboxed 9:16 area);
// the renderer itself stays owned by the caller.
class SdlDrawBackend final : public DrawBackend {
public:
    explicit SdlDrawBackend(SDL_Renderer* renderer);
    ~SdlDrawBackend() override;
    SdlDrawBackend(const SdlDrawBackend&) = delete;
    SdlDrawBackend& operator=(const SdlDrawBackend&) = delete;

    // The drawable area inside the render target, in target pixels.
    void SetViewport(const SDL_Rect& viewport);
    const SDL_Rect& Viewport() const { return viewport; }
    SDL_Renderer* Renderer() const { return renderer; }
    uint64_t Serial() const { return serial; }
    // True while no texture of this backend may be freed any more (the renderer is going away).
    static bool IsBackendAlive(uint64_t serial);

    int Width() const override { return viewport.w; }
    int Height() const override { return viewport.h; }
    void Clear(Color c) override;
    void FillRect(const RectF& r, Color c, BlendMode b = BlendMode::Alpha) override;
    void DrawTexture(const Texture& t, const RectF* src, const RectF& dst, Color tint, float angleDegrees = 0,
                     BlendMode b = BlendMode::Alpha) override;
    void DrawGeometry(const Texture* t, std::span<const Vertex2D> v, std::span<const int> indices,
                      BlendMode b = BlendMode::Alpha) override;
    void SetClip(const RectF* r) override;
    std::shared_ptr<Texture> CreateTexture(int w, int h, const uint8_t* rgba) override;

    // An SDL surface's pixels as a texture of this backend (text and loaded pictures).
    std::shared_ptr<Texture> CreateTextureFromSurface(SDL_Surface* surface);

private:
    SDL_Texture* Native(const Texture& t) const;

    SDL_Renderer* renderer;
    SDL_Rect viewport{0, 0, 0, 0};
    uint64_t serial;
    std::vector<SDL_Vertex> scratch;
};

}  // namespace Engine

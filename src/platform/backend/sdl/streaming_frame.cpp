#include "platform/backend/sdl/streaming_frame.h"

#include "platform/core/log.h"

namespace Engine {
namespace {

// The picture's 0xAARRGGBB pixels are also valid XRGB8888. Where the window surface has that
// layout (SDL's software renderer on X11), a texture in it is copied row by row, not converted.
Uint32 TextureFormat(SDL_Renderer* renderer) {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 windowFormat = window ? SDL_GetWindowPixelFormat(window) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    if (windowFormat != SDL_PIXELFORMAT_RGB888 && windowFormat != SDL_PIXELFORMAT_ARGB8888)
        return SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return SDL_PIXELFORMAT_ARGB8888;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == windowFormat) return windowFormat;
    return SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

StreamingFrame::StreamingFrame(SDL_Renderer* renderer)
    : renderer(renderer), format(TextureFormat(renderer)) {}

StreamingFrame::~StreamingFrame() {
    if (texture) SDL_DestroyTexture(texture);
}

bool StreamingFrame::EnsureTexture(int w, int h) {
    if (texture && w == width && h == height) return true;
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    width = texture ? w : 0;
    height = texture ? h : 0;
    if (!texture) {
        if (!failed) Log::Errorf("Display: cannot make the {}x{} window picture: {}", w, h, SDL_GetError());
        failed = true;
        return false;
    }
    failed = false;
    // Opaque and 1:1: a plain copy, no blending, no filtering.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return true;
}

bool StreamingFrame::Draw(const uint32_t* pixels, const SDL_Rect& viewport) {
    const bool ok = pixels && viewport.w > 0 && viewport.h > 0 && EnsureTexture(viewport.w, viewport.h);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (ok) {
        SDL_UpdateTexture(texture, nullptr, pixels, viewport.w * 4);
        SDL_RenderCopy(renderer, texture, nullptr, &viewport);
    }
    return ok;
}

}  // namespace Engine

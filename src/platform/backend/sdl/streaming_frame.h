#pragma once
#include <SDL.h>

#include <cstdint>

namespace Engine {

// Shows a picture drawn on the CPU in a window: one streaming texture the size of the drawn
// area, uploaded and copied 1:1 into the letterboxed viewport every frame. The renderer
// stays owned by the window; this must go before it.
class StreamingFrame {
public:
    explicit StreamingFrame(SDL_Renderer* renderer);
    ~StreamingFrame();
    StreamingFrame(const StreamingFrame&) = delete;
    StreamingFrame& operator=(const StreamingFrame&) = delete;

    // Puts the picture into the renderer's frame for the window to present. pixels: opaque
    // 0xAARRGGBB rows of viewport.w x viewport.h; bars around the viewport are black. False and
    // one log line when the texture cannot be made; the frame is then black.
    bool Draw(const uint32_t* pixels, const SDL_Rect& viewport);

private:
    bool EnsureTexture(int w, int h);

    SDL_Renderer* renderer;
    SDL_Texture* texture = nullptr;
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    int width = 0, height = 0;
    bool failed = false;  // logged once, not every frame
};

}  // namespace Engine

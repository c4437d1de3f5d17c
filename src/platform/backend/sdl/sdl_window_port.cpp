#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_draw_backend.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/backend/sdl/streaming_frame.h"
#include "platform/backend/window_port.h"
#include "platform/core/log.h"
#include "platform/render/render_pipeline.h"

namespace Engine {
namespace {

WindowRenderer Chosen(WindowRenderer asked) {
    if (asked != WindowRenderer::Auto) return asked;
    const char* env = std::getenv("TAMBORO_RENDERER");
    if (!env || !*env) return WindowRenderer::Auto;
    const std::string_view v(env);
    if (v == "auto") return WindowRenderer::Auto;
    if (v == "sdl" || v == "accelerated") return WindowRenderer::Sdl;
    if (v == "cpu" || v == "software") return WindowRenderer::Cpu;
    Log::Warningf("Display: TAMBORO_RENDERER={} is not auto, sdl, accelerated, cpu or software; using auto",
                  v);
    return WindowRenderer::Auto;
}

class SdlWindowPort;
SdlWindowPort* openWindow = nullptr;  // the one window events go to

// A window draws through its renderer (rendererBackend) or on the CPU (software, shown through
// frame).
class SdlWindowPort final : public WindowPort {
public:
    ~SdlWindowPort() override {
        if (openWindow == this) openWindow = nullptr;
        Detach(false);  // the surface goes with the window
        rendererBackend.reset();
        frame.reset();  // its texture goes before the renderer
        window.reset();
        software.reset();
    }

    bool Init(const DisplayOptions& options, std::string& error) {
        SdlWindow::Options wo;
        wo.width = options.width ? options.width : 540;
        wo.height = options.height ? options.height : 960;
        wo.fullscreen = options.fullscreen;
        wo.vsync = options.vsync;
        wo.title = options.title;
        const WindowRenderer chosen = Chosen(options.renderer);
        wo.keepSoftwareGl = chosen == WindowRenderer::Sdl;
        window = SdlWindow::Create(wo, error);
        if (!window) return false;
        const bool cpu =
            chosen == WindowRenderer::Cpu || (chosen == WindowRenderer::Auto && !window->IsAccelerated());
        viewport = {0, 0, wo.width, wo.height};  // kept if the output has no size yet
        window->FitViewport(viewport);
        // Decided before any texture exists: every texture comes from the backend that draws.
        if (cpu) {
            software = std::make_unique<SoftwareDrawBackend>(viewport.w, viewport.h);
            frame = std::make_unique<StreamingFrame>(window->Renderer());
        } else {
            rendererBackend = std::make_unique<SdlDrawBackend>(window->Renderer());
            rendererBackend->SetViewport(viewport);
        }
        openWindow = this;
        return true;
    }

    DrawBackend& Backend() override {
        if (software) return *software;
        return *rendererBackend;
    }
    SoftwareDrawBackend* Software() override { return software.get(); }

    void Present(std::span<const PixelRect> changed) override {
        if (frame && !surfaceFailed && PresentToSurface(changed)) return;
        if (frame) frame->Draw(software->Pixels().data(), viewport);
        window->Present();
    }

    void WaitForNextFrame() override { window->WaitForNextFrame(); }

    bool ReadRendererPixels(std::vector<uint8_t>& rgba, int width, int) override {
        // Null reads the viewport, i.e. the drawn area without the letterbox bars.
        if (SDL_RenderReadPixels(window->Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) !=
            0) {
            Log::Errorf("Display: cannot read the frame: {}", SDL_GetError());
            return false;
        }
        return true;
    }

    void SetFullscreen(bool fullscreen) override {
        // Resizing lets SDL make the window's surface anew, at once, and free the one drawn in.
        Detach(true);
        window->SetFullscreen(fullscreen);
        UpdateViewport();
        Lost();
    }
    bool IsFullscreen() const override { return window->IsFullscreen(); }
    bool IsHidden() const override { return window->IsHidden(); }

    Vector2 WindowToOutput(Vector2 p) const override { return window->WindowToOutput(p, viewport); }
    Vector2 NormalizedToOutput(Vector2 p) const override {
        return window->WindowToOutput(window->NormalizedToWindow(p), viewport);
    }

    std::string Describe() const override {
        return window->RendererName() + " renderer, drawn " + (frame ? "on the CPU" : "by the renderer") +
               (window->ReplacedSoftwareGl() ? " (OpenGL would have drawn on the CPU too)" : "");
    }

    void HandleEvent(const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
            // SDL may have freed the surface the picture was drawn in while it handled the
            // resize, before this event came out of the queue: nothing of it is read.
            Detach(false);
            UpdateViewport();
            Lost();
        } else if (e.type == SDL_WINDOWEVENT &&
                   (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)) {
            // What the screen shows of the window is gone: the next frame is drawn and shown whole.
            Lost();
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
            SetFullscreen(!window->IsFullscreen());
        }
    }

private:
    void Lost() {
        surfaceStale = true;
        RenderPipeline::Invalidate();
    }

    // Frames go to the screen through the window's own surface, only the changed rectangles
    // sent (SDL's renderer would copy the whole picture twice and send the whole window). Where
    // the surface holds the drawn area as one block of rows of the picture's layout (the
    // picture spans its width), the picture is drawn straight into it and nothing is copied;
    // else the changed rectangles are copied in. False where the surface's pixels are not the
    // picture's layout.
    bool PresentToSurface(std::span<const PixelRect> changed) {
        SDL_Surface* surface = SDL_GetWindowSurface(window->Window());
        if (drawingInSurface && (surface != lastSurface || !surface || surface->pixels != surfacePixels)) {
            // SDL made the surface anew with no resize first: the frame drawn there is lost.
            Log::Warning("Display: the window surface changed under the picture; drawing the next frame whole");
            Detach(false);
            Lost();
            return true;
        }
        const Uint32 f = surface ? surface->format->format : Uint32{SDL_PIXELFORMAT_UNKNOWN};
        if (!surface || (f != SDL_PIXELFORMAT_RGB888 && f != SDL_PIXELFORMAT_ARGB8888)) {
            surfaceFailed = true;
            Log::Infof("Display: the window surface is not 32-bit RGB ({}); showing frames through the renderer",
                       surface ? SDL_GetPixelFormatName(f) : SDL_GetError());
            return false;
        }
        const int w = software->Width(), h = software->Height();
        const bool fits = viewport.x >= 0 && viewport.y >= 0 && surface->w >= viewport.x + w && surface->h >= viewport.y + h;
        const bool inPlace = fits && viewport.x == 0 && surface->w == w && surface->pitch == w * 4 &&
                             !SDL_MUSTLOCK(surface) && !directOff;
        if (drawingInSurface && !inPlace) Detach(true);
        if (surface != lastSurface || !fits) surfaceStale = true;
        if (!fits) return false;
        lastSurface = surface;
        if (inPlace && !drawingInSurface) {
            // Black bars above and below, and the picture moves into the surface for good.
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            surfacePixels = surface->pixels;
            software->DrawInto(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                           static_cast<size_t>(viewport.y) * surface->pitch),
                               true);
            drawingInSurface = true;
            surfaceStale = true;
        }
        if (!drawingInSurface) {
            if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
            const uint32_t* src = software->Pixels().data();
            auto copy = [&](const PixelRect& r) {
                const size_t bytes = static_cast<size_t>(r.x1 - r.x0) * 4;
                for (int y = r.y0; y < r.y1; ++y)
                    std::memcpy(static_cast<uint8_t*>(surface->pixels) +
                                    static_cast<size_t>(viewport.y + y) * surface->pitch +
                                    static_cast<size_t>(viewport.x + r.x0) * 4,
                                src + static_cast<size_t>(y) * w + r.x0, bytes);
            };
            if (surfaceStale) {
                // Black bars around the picture, then all of it.
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
                copy({0, 0, w, h});
            } else {
                for (const PixelRect& r : changed) copy(r);
            }
            if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        }
        window->Pace();
        int n = 0;
        if (!surfaceStale)
            for (const PixelRect& r : changed) {
                if (n == kMaxRects) break;
                rects[n++] = {viewport.x + r.x0, viewport.y + r.y0, r.x1 - r.x0, r.y1 - r.y0};
            }
        const int result = surfaceStale || n == 0 ? SDL_UpdateWindowSurface(window->Window())
                                                  : SDL_UpdateWindowSurfaceRects(window->Window(), rects, n);
        surfaceStale = result != 0;
        return true;
    }

    // The picture back in the software backend's own memory, moved there (keep) or lost (the
    // surface may be gone: the next frame is drawn whole).
    void Detach(bool keep) {
        if (!drawingInSurface) return;
        drawingInSurface = false;
        surfacePixels = nullptr;
        if (software) software->DrawInto(nullptr, keep);
        if (!keep) Lost();
    }

    // The drawn area after the window changed size; a window drawing on the CPU gets a picture
    // of the new size.
    void UpdateViewport() {
        if (!window->FitViewport(viewport)) return;
        if (rendererBackend) rendererBackend->SetViewport(viewport);
        if (frame) software->Resize(viewport.w, viewport.h);
    }

    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<SdlDrawBackend> rendererBackend;
    std::unique_ptr<SoftwareDrawBackend> software;
    std::unique_ptr<StreamingFrame> frame;
    SDL_Rect viewport{0, 0, 0, 0};  // the drawn area in the renderer's output
    static constexpr int kMaxRects = 16;
    SDL_Rect rects[kMaxRects];
    SDL_Surface* lastSurface = nullptr;
    void* surfacePixels = nullptr;  // the surface memory the picture is drawn in
    bool drawingInSurface = false;
    // TAMBORO_SURFACE_COPY=1: copy each frame into the surface rather than drawing in it (to
    // compare the two).
    bool directOff = [] {
        const char* v = std::getenv("TAMBORO_SURFACE_COPY");
        return v && *v && *v != '0';
    }();
    bool surfaceStale = true;   // the window shows nothing of ours yet
    bool surfaceFailed = false;  // its layout is not ours: the renderer shows the frames
};

}  // namespace

bool WindowPort::ShowMessage(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

std::unique_ptr<WindowPort> WindowPort::Open(const DisplayOptions& options, std::string& error) {
    auto port = std::make_unique<SdlWindowPort>();
    if (!port->Init(options, error)) return nullptr;
    return port;
}

namespace {
bool queueOwned = false;
}

void PlatformQueue::WaitFor(double seconds) {
    if (SDL_WasInit(SDL_INIT_EVENTS)) SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000));
}

void PlatformQueue::Wake() {
    // SDL's queue takes events from any thread; an event of no kind anyone reads ends the wait.
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
}

void PlatformQueue::Start() {
    if (!queueOwned) queueOwned = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}
void PlatformQueue::Stop() {
    if (queueOwned) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    queueOwned = false;
}

void SdlBackend::HandleWindowEvent(const SDL_Event& e) {
    if (openWindow) openWindow->HandleEvent(e);
}

}  // namespace Engine

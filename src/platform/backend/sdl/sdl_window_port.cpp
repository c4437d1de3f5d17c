#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/backend/sdl/sdl_draw_backend.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/backend/sdl/streaming_frame.h"
#include "platform/backend/window_port.h"
#include "platform/core/log.h"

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

    void Present() override {
        if (frame) frame->Draw(software->Pixels().data(), viewport);
        window->Present();
    }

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
        window->SetFullscreen(fullscreen);
        UpdateViewport();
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
            UpdateViewport();
        } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
            SetFullscreen(!window->IsFullscreen());
        }
    }

private:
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

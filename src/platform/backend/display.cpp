#include "platform/backend/display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/backend/sdl/display_events.h"
#include "platform/backend/sdl/sdl_draw_backend.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/backend/sdl/streaming_frame.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace Engine {
namespace {

struct State {
    DisplayMode mode = DisplayMode::Headless;
    std::unique_ptr<SdlWindow> window;
    // A window draws through its renderer (windowBackend) or on the CPU (softwareBackend, shown
    // through frame); headless has only softwareBackend.
    std::unique_ptr<SdlDrawBackend> windowBackend;
    std::unique_ptr<SoftwareDrawBackend> softwareBackend;
    std::unique_ptr<StreamingFrame> frame;
    SDL_Rect viewport{0, 0, 0, 0};  // a window's drawn area in its renderer output
    bool eventsStarted = false;
    DrawBackend* backend = nullptr;  // whichever draws
};

State& S() {
    static State s;
    return s;
}

bool Fail(std::string message, std::string* error) {
    Log::Error(message);
    if (error) *error = std::move(message);
    return false;
}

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

// The drawn area after the window changed size; a window drawing on the CPU gets a picture of
// the new size.
void UpdateViewport(State& s) {
    if (!s.window || !s.window->FitViewport(s.viewport)) return;
    if (s.windowBackend) s.windowBackend->SetViewport(s.viewport);
    if (s.frame) s.softwareBackend->Resize(s.viewport.w, s.viewport.h);
}

}  // namespace

bool Display::Open(const DisplayOptions& options, std::string* error) {
    if (IsOpen()) Close();
    auto& s = S();
    if (options.width < 0 || options.height < 0) return Fail("Display: the size must not be negative", error);
    if (options.mode == DisplayMode::Headless) {
        const int w = options.width ? options.width : 1080, h = options.height ? options.height : 1920;
        if (static_cast<int64_t>(w) * h > (int64_t{1} << 26))
            return Fail(fmt::format("Display: {}x{} is too large to draw offscreen", w, h), error);
        s.softwareBackend = std::make_unique<SoftwareDrawBackend>(w, h);
        s.backend = s.softwareBackend.get();
        // Only the event queue: input layers and tests push events through it without a window.
        s.eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    } else {
        SdlWindow::Options wo;
        wo.width = options.width ? options.width : 540;
        wo.height = options.height ? options.height : 960;
        wo.fullscreen = options.fullscreen;
        wo.vsync = options.vsync;
        wo.title = options.title;
        std::string reason;
        s.window = SdlWindow::Create(wo, reason);
        if (!s.window)
            return Fail(
                "Display: cannot open a window: " + reason + "; run headless to draw without a display",
                error);
        const WindowRenderer chosen = Chosen(options.renderer);
        const bool cpu =
            chosen == WindowRenderer::Cpu || (chosen == WindowRenderer::Auto && !s.window->IsAccelerated());
        s.viewport = {0, 0, wo.width, wo.height};  // kept if the output has no size yet
        s.window->FitViewport(s.viewport);
        // Decided before any texture exists: every texture comes from the backend that draws.
        if (cpu) {
            s.softwareBackend = std::make_unique<SoftwareDrawBackend>(s.viewport.w, s.viewport.h);
            s.frame = std::make_unique<StreamingFrame>(s.window->Renderer());
            s.backend = s.softwareBackend.get();
        } else {
            s.windowBackend = std::make_unique<SdlDrawBackend>(s.window->Renderer());
            s.windowBackend->SetViewport(s.viewport);
            s.backend = s.windowBackend.get();
        }
    }
    s.mode = options.mode;
    Textures::Clear();
    DrawBackend::SetCurrent(s.backend);
    if (s.window)
        Log::Infof("Display: window {}x{}, {} renderer, drawn {}", s.backend->Width(), s.backend->Height(),
                   s.window->RendererName(), s.frame ? "on the CPU" : "by the renderer");
    else
        Log::Infof("Display: headless {}x{}", s.backend->Width(), s.backend->Height());
    return true;
}

void Display::Close() {
    auto& s = S();
    if (!s.backend) return;
    if (DrawBackend::Current() == s.backend) DrawBackend::SetCurrent(nullptr);
    Textures::Clear();
    s.backend = nullptr;
    s.windowBackend.reset();
    s.frame.reset();  // its texture goes before the renderer
    s.window.reset();
    s.softwareBackend.reset();
    s.viewport = {0, 0, 0, 0};
    if (s.eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
    s.eventsStarted = false;
}

bool Display::IsOpen() {
    return S().backend != nullptr;
}
DisplayMode Display::Mode() {
    return S().mode;
}
bool Display::DrawsOnCpu() {
    return S().softwareBackend != nullptr;
}

void Display::Present() {
    auto& s = S();
    if (!s.window) return;
    if (s.frame) s.frame->Draw(s.softwareBackend->Pixels().data(), s.viewport);
    s.window->Present();
}

bool Display::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    auto& s = S();
    if (!s.backend) return false;
    width = s.backend->Width();
    height = s.backend->Height();
    rgba.resize(static_cast<size_t>(width) * height * 4);
    if (s.softwareBackend) {
        const auto& px = s.softwareBackend->Pixels();
        for (size_t i = 0; i < px.size(); ++i) {
            rgba[i * 4] = static_cast<uint8_t>(px[i] >> 16);
            rgba[i * 4 + 1] = static_cast<uint8_t>(px[i] >> 8);
            rgba[i * 4 + 2] = static_cast<uint8_t>(px[i]);
            rgba[i * 4 + 3] = 255;
        }
        return true;
    }
    // Null reads the viewport, i.e. the drawn area without the letterbox bars.
    if (SDL_RenderReadPixels(s.windowBackend->Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                             width * 4) != 0) {
        Log::Errorf("Display: cannot read the frame: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool Display::SaveScreenshot(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!S().backend) {
        Log::Errorf("Screenshot {} not written: no display is open", path.string());
        return false;
    }
    if (!ReadPixels(rgba, w, h)) return false;
    SDL_Surface* shot =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        Log::Errorf("Screenshot {} not written: {}", path.string(), SDL_GetError());
        return false;
    }
    // An opaque picture: without an alpha channel, viewers show exactly what the screen showed.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(shot);
    if (!rgb) {
        Log::Errorf("Screenshot {} not written: {}", path.string(), SDL_GetError());
        return false;
    }
    if (path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    const bool ok = IMG_SavePNG(rgb, path.string().c_str()) == 0;
    if (!ok) Log::Errorf("Screenshot {} not written: {}", path.string(), IMG_GetError());
    SDL_FreeSurface(rgb);
    if (ok) Log::Infof("Screenshot written to {} ({}x{})", path.string(), w, h);
    return ok;
}

int Display::Width() {
    return S().backend ? S().backend->Width() : 0;
}
int Display::Height() {
    return S().backend ? S().backend->Height() : 0;
}

void Display::SetFullscreen(bool fullscreen) {
    auto& s = S();
    if (!s.window) return;
    s.window->SetFullscreen(fullscreen);
    UpdateViewport(s);
}

bool Display::IsFullscreen() {
    return S().window && S().window->IsFullscreen();
}

Vector2 Display::WindowToOutput(Vector2 p) {
    auto& s = S();
    if (!s.window) return p;
    return s.window->WindowToOutput(p, s.viewport);
}

Vector2 Display::NormalizedToOutput(Vector2 p) {
    auto& s = S();
    if (!s.backend) return {};
    if (!s.window) return {p.x * s.backend->Width(), p.y * s.backend->Height()};
    return s.window->WindowToOutput(s.window->NormalizedToWindow(p), s.viewport);
}

void DisplayEvents::Handle(const SDL_Event& e) {
    auto& s = S();
    if (!s.window) return;
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
        UpdateViewport(s);
    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        Display::SetFullscreen(!s.window->IsFullscreen());
    }
}

}  // namespace Engine

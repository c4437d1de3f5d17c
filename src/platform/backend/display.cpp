#include "platform/backend/display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <system_error>

#include "platform/backend/headless/offscreen_target.h"
#include "platform/backend/sdl/display_events.h"
#include "platform/backend/sdl/sdl_draw_backend.h"
#include "platform/backend/sdl/sdl_window.h"
#include "platform/core/log.h"
#include "platform/render/texture.h"

namespace Engine {
namespace {

struct State {
    DisplayMode mode = DisplayMode::Headless;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<OffscreenTarget> offscreen;
    std::unique_ptr<SdlDrawBackend> backend;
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

}  // namespace

bool Display::Open(const DisplayOptions& options, std::string* error) {
    if (IsOpen()) Close();
    auto& s = S();
    if (options.width < 0 || options.height < 0)
        return Fail("Display: the size must not be negative", error);
    std::string reason;
    SDL_Renderer* renderer = nullptr;
    if (options.mode == DisplayMode::Headless) {
        const int w = options.width ? options.width : 1080, h = options.height ? options.height : 1920;
        s.offscreen = OffscreenTarget::Create(w, h, reason);
        if (!s.offscreen) return Fail("Display: cannot make an offscreen picture: " + reason, error);
        renderer = s.offscreen->Renderer();
    } else {
        SdlWindow::Options wo;
        wo.width = options.width ? options.width : 540;
        wo.height = options.height ? options.height : 960;
        wo.fullscreen = options.fullscreen;
        wo.vsync = options.vsync;
        wo.title = options.title;
        s.window = SdlWindow::Create(wo, reason);
        if (!s.window) return Fail("Display: cannot open a window: " + reason, error);
        renderer = s.window->Renderer();
    }
    s.mode = options.mode;
    s.backend = std::make_unique<SdlDrawBackend>(renderer);
    if (s.window) s.window->UpdateViewport(*s.backend);
    Textures::Clear();
    DrawBackend::SetCurrent(s.backend.get());
    Log::Infof("Display: {} {}x{}", options.mode == DisplayMode::Headless ? "headless" : "window", s.backend->Width(),
               s.backend->Height());
    return true;
}

void Display::Close() {
    auto& s = S();
    if (!s.backend) return;
    if (DrawBackend::Current() == s.backend.get()) DrawBackend::SetCurrent(nullptr);
    Textures::Clear();
    s.backend.reset();
    s.window.reset();
    s.offscreen.reset();
}

bool Display::IsOpen() { return S().backend != nullptr; }
DisplayMode Display::Mode() { return S().mode; }

void Display::Present() {
    auto& s = S();
    if (!s.backend) return;
    if (s.window)
        SDL_RenderPresent(s.backend->Renderer());
    else
        SDL_RenderFlush(s.backend->Renderer());
}

bool Display::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    auto& s = S();
    if (!s.backend) return false;
    width = s.backend->Width();
    height = s.backend->Height();
    rgba.resize(static_cast<size_t>(width) * height * 4);
    // Null reads the viewport, i.e. the drawn area without the letterbox bars.
    if (SDL_RenderReadPixels(s.backend->Renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        Log::Errorf("Display: cannot read the frame: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool Display::SaveScreenshot(const std::filesystem::path& path) {
    auto& s = S();
    if (!s.backend) {
        Log::Errorf("Screenshot {} not written: no display is open", path.string());
        return false;
    }
    const int w = s.backend->Width(), h = s.backend->Height();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) {
        Log::Errorf("Screenshot {} not written: {}", path.string(), SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(s.backend->Renderer(), nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!ok) Log::Errorf("Screenshot {} not written: {}", path.string(), SDL_GetError());
    if (ok && path.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    if (ok && IMG_SavePNG(shot, path.string().c_str()) != 0) {
        Log::Errorf("Screenshot {} not written: {}", path.string(), IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(shot);
    if (ok) Log::Infof("Screenshot written to {} ({}x{})", path.string(), w, h);
    return ok;
}

int Display::Width() { return S().backend ? S().backend->Width() : 0; }
int Display::Height() { return S().backend ? S().backend->Height() : 0; }

void Display::SetFullscreen(bool fullscreen) {
    auto& s = S();
    if (!s.window) return;
    s.window->SetFullscreen(fullscreen);
    s.window->UpdateViewport(*s.backend);
}

bool Display::IsFullscreen() { return S().window && S().window->IsFullscreen(); }

Vector2 Display::WindowToOutput(Vector2 p) {
    auto& s = S();
    if (!s.window) return p;
    return s.window->WindowToOutput(p, s.backend->Viewport());
}

Vector2 Display::NormalizedToOutput(Vector2 p) {
    auto& s = S();
    if (!s.backend) return {};
    if (!s.window) return {p.x * s.backend->Width(), p.y * s.backend->Height()};
    return s.window->WindowToOutput(s.window->NormalizedToWindow(p), s.backend->Viewport());
}

void DisplayEvents::Handle(const SDL_Event& e) {
    auto& s = S();
    if (!s.window || !s.backend) return;
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
        s.window->UpdateViewport(*s.backend);
    } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        Display::SetFullscreen(!s.window->IsFullscreen());
    }
}

}  // namespace Engine

#pragma once
#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/core/math.h"

namespace Engine {

// The desktop window and its renderer. The picture keeps the aspect of the size asked for and
// is letterboxed into whatever shape the window takes.
class SdlWindow {
public:
    struct Options {
        int width = 540;
        int height = 960;
        bool fullscreen = false;
        bool vsync = true;
        std::string title;
        // Keeps an OpenGL renderer that rasterises on the CPU instead of leaving it for SDL's
        // software renderer (TAMBORO_RENDERER=sdl).
        bool keepSoftwareGl = false;
    };

    // Null, with the reason, when no display is available or SDL cannot make a window.
    static std::unique_ptr<SdlWindow> Create(const Options& options, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* Window() const { return window; }
    SDL_Renderer* Renderer() const { return renderer; }

    // Shows the renderer's frame. With vsync asked for, an accelerated renderer waits for the
    // display; SDL's software renderer cannot, so the window first waits for the next tick of
    // the display's refresh rate itself.
    void Present();
    // Waits for the refresh tick as Present does, without presenting (a picture shown another way).
    void Pace();
    // A frame that shows nothing new: waits for the next refresh tick or the next event,
    // whichever comes first.
    void WaitForNextFrame();

    // SDL's software renderer (no GPU driver: VMs, remote desktops, a bare X server) is not,
    // nor is the software renderer taken in place of an OpenGL that draws on the CPU.
    bool IsAccelerated() const;
    // The window gave up an OpenGL renderer that draws on the CPU.
    bool ReplacedSoftwareGl() const { return softwareGl; }
    // Not shown: minimised, hidden or unmapped.
    bool IsHidden() const;
    std::string RendererName() const;

    // The largest rectangle of the picture's aspect inside the renderer output, centred, in
    // output pixels; false (viewport untouched) while the output has no size (minimised).
    bool FitViewport(SDL_Rect& viewport) const;
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;

    Vector2 WindowToOutput(Vector2 windowPoint, const SDL_Rect& viewport) const;
    Vector2 NormalizedToWindow(Vector2 normalized) const;

private:
    SdlWindow() = default;

    using Clock = std::chrono::steady_clock;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    float aspect = 9.f / 16.f;         // width over height
    Clock::duration frameInterval{0};  // zero: no pacing of our own
    Clock::duration refreshInterval{std::chrono::milliseconds(16)};
    Clock::time_point nextFrame{};
    bool softwareGl = false;
    // Fullscreen done by resizing a borderless window ourselves (no window manager).
    bool ownFullscreen = false;
    SDL_Rect windowedRect{0, 0, 0, 0};
    static bool HasWindowManager(SDL_Window* window);
};

}  // namespace Engine

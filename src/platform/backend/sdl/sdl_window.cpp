#include "platform/backend/sdl/sdl_window.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <thread>

#include "platform/core/log.h"

#if TB_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace Engine {
namespace {

bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

bool IsInvisibleDriver(std::string_view driver) {
    return driver == "offscreen" || driver == "dummy";
}

// SDL_VIDEODRIVER names one driver or a comma-separated list of them.
bool AskedFor(std::string_view driver) {
    const char* env = SDL_getenv("SDL_VIDEODRIVER");
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    for (const char* asked : {env, hint}) {
        if (!asked) continue;
        std::string_view list(asked);
        while (!list.empty()) {
            const auto comma = list.find(',');
            if (list.substr(0, comma) == driver) return true;
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
        }
    }
    return false;
}

// The OpenGL driver's own name when the renderer draws through OpenGL and that driver is one
// that rasterises on the CPU (Mesa's llvmpipe, softpipe, swrast); empty otherwise. SDL calls
// those accelerated, but they spread over every core and hold about 90 MB.
std::string SoftwareGlName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    if (std::string_view(info.name).rfind("opengl", 0) != 0) return {};
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return {};
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (!name) return {};
    const std::string_view n(name);
    for (const char* soft : {"llvmpipe", "softpipe", "swrast"})
        if (n.find(soft) != std::string_view::npos) return std::string(n);
    return {};
}

// An X server without DRI3 or DRI2 (Xvfb, Xvnc, most remote desktops) gives OpenGL no way to a
// GPU: Mesa would draw on the CPU. Known before any OpenGL is loaded.
bool X11WithoutDirectRendering(SDL_Window* window) {
#if TB_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Display* display = info.info.x11.display;
    int opcode = 0, event = 0, error = 0;
    return !XQueryExtension(display, "DRI3", &opcode, &event, &error) &&
           !XQueryExtension(display, "DRI2", &opcode, &event, &error);
#else
    (void)window;
    return false;
#endif
}

}  // namespace

// On X11, a window manager announces itself on the root window; elsewhere (Wayland, other
// platforms) a compositor always places windows.
bool SdlWindow::HasWindowManager(SDL_Window* window) {
#if TB_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    ::Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &items, &after, &data) == Success &&
                       items > 0;
    if (data) XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}

namespace {

SDL_Window* MakeWindow(const SdlWindow::Options& options) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     options.width, options.height, flags);
    if (w) SDL_SetWindowMinimumSize(w, std::max(1, options.width / 4), std::max(1, options.height / 4));
    return w;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Create(const Options& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0) {
        error = "the window size must be positive";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no display is available (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see is
    // no window, unless that driver was asked for by name.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && IsInvisibleDriver(driver) && !AskedFor(driver)) {
        error = std::string("no display is available (SDL could only start its \"") + driver + "\" video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->aspect = static_cast<float>(options.width) / static_cast<float>(options.height);
    w->window = MakeWindow(options);
    if (!w->window) {
        error = std::string("SDL cannot create a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    // A software renderer draws into the window's surface. On X11 SDL would show that surface
    // through a second, OpenGL renderer when one exists (on a machine without a GPU, one more
    // software pass per frame); X11's own shared-memory images are the cheaper way. The
    // environment variable SDL_FRAMEBUFFER_ACCELERATION still decides when set.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    if (!options.keepSoftwareGl && X11WithoutDirectRendering(w->window)) {
        Log::Info("Display: the X server offers no direct rendering, so OpenGL would draw on the CPU; "
                  "drawing with the CPU rasteriser through SDL's software renderer instead");
        w->softwareGl = true;
    } else {
        w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_ACCELERATED | vsync);
    }
    if (w->softwareGl) {
        // Straight to SDL's software renderer below.
    } else if (!w->renderer) {
        Log::Warningf("Display: no accelerated renderer ({}); drawing in software", SDL_GetError());
    } else if (const std::string gl = options.keepSoftwareGl ? std::string() : SoftwareGlName(w->renderer);
               !gl.empty()) {
        // A fresh window without OpenGL: destroying the one that had it lets SDL unload what
        // it can of the driver (the X11 check above avoids loading it at all where it can).
        Log::Infof("Display: OpenGL draws on the CPU here ({}); drawing with the CPU rasteriser through "
                   "SDL's software renderer instead",
                   gl);
        SDL_DestroyRenderer(w->renderer);
        w->renderer = nullptr;
        SDL_DestroyWindow(w->window);
        w->window = MakeWindow(options);
        if (!w->window) {
            error = std::string("SDL cannot create a window (") + SDL_GetError() + ")";
            return nullptr;
        }
        w->softwareGl = true;
    } else if (vsync && IsSoftware(w->renderer)) {
        // SDL_RENDER_DRIVER=software: asked for vsync, the software renderer claims it but only
        // passes it on to whatever shows its surface, which may or may not wait. Without it, the
        // window paces itself, once.
        SDL_DestroyRenderer(w->renderer);
        w->renderer = nullptr;
    }
    if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer) {
        error = std::string("SDL cannot create a renderer (") + SDL_GetError() + ")";
        return nullptr;  // the destructor closes the window
    }
    {
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(w->window);
        const int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                           ? mode.refresh_rate
                           : 60;
        w->refreshInterval =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
        if (options.vsync && IsSoftware(w->renderer)) w->frameInterval = w->refreshInterval;
    }
    return w;
}

void SdlWindow::Pace() {
    if (frameInterval.count() <= 0) return;
    // The next tick of a steady refresh clock; a late frame restarts the clock rather than
    // rushing the frames after it.
    const auto now = Clock::now();
    if (now < nextFrame) {
        std::this_thread::sleep_until(nextFrame);
        nextFrame += frameInterval;
    } else {
        nextFrame = now + frameInterval;
    }
}

void SdlWindow::Present() {
    Pace();
    SDL_RenderPresent(renderer);
}

void SdlWindow::WaitForNextFrame() {
    // An event ends the wait at once, so input is handled in the frame it arrives for.
    const auto now = Clock::now();
    if (now >= nextFrame) nextFrame = now + refreshInterval;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(nextFrame - now).count();
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    if (Clock::now() >= nextFrame) nextFrame += refreshInterval;
}

SdlWindow::~SdlWindow() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::IsHidden() const {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

bool SdlWindow::IsAccelerated() const {
    if (softwareGl) return false;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    return (info.flags & SDL_RENDERER_ACCELERATED) != 0 && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
}

std::string SdlWindow::RendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "unknown";
    return info.name;
}

bool SdlWindow::FitViewport(SDL_Rect& viewport) const {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (ow <= 0 || oh <= 0) return false;
    int vw = ow, vh = oh;
    if (static_cast<float>(ow) / oh > aspect)
        vw = std::max(1, static_cast<int>(std::lround(oh * aspect)));
    else
        vh = std::max(1, static_cast<int>(std::lround(ow / aspect)));
    viewport = {(ow - vw) / 2, (oh - vh) / 2, vw, vh};
    return true;
}

void SdlWindow::SetFullscreen(bool fullscreen) {
    if (fullscreen == IsFullscreen()) return;
    if (ownFullscreen || (fullscreen && !HasWindowManager(window))) {
        // Without a window manager nobody honours a fullscreen request: SDL would take the
        // window for screen-sized while the X window stays as it was. A borderless window over
        // the whole display, resized by us, gives the same picture.
        if (fullscreen) {
            SDL_GetWindowPosition(window, &windowedRect.x, &windowedRect.y);
            SDL_GetWindowSize(window, &windowedRect.w, &windowedRect.h);
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) != 0) {
                Log::Warningf("Display: cannot switch fullscreen: {}", SDL_GetError());
                return;
            }
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        } else {
            SDL_SetWindowBordered(window, SDL_TRUE);
            SDL_SetWindowSize(window, windowedRect.w, windowedRect.h);
            SDL_SetWindowPosition(window, windowedRect.x, windowedRect.y);
        }
        ownFullscreen = fullscreen;
        return;
    }
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warningf("Display: cannot switch fullscreen: {}", SDL_GetError());
}

bool SdlWindow::IsFullscreen() const {
    return ownFullscreen ||
           (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

Vector2 SdlWindow::WindowToOutput(Vector2 p, const SDL_Rect& viewport) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    // High-DPI windows have more output pixels than window points.
    const float sx = ww > 0 ? static_cast<float>(ow) / ww : 1.f;
    const float sy = wh > 0 ? static_cast<float>(oh) / wh : 1.f;
    return {p.x * sx - viewport.x, p.y * sy - viewport.y};
}

Vector2 SdlWindow::NormalizedToWindow(Vector2 n) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    return {n.x * ww, n.y * wh};
}

}  // namespace Engine

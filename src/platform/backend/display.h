#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace Engine {

enum class DisplayMode {
    // The CPU rasteriser into a picture in memory: no display, no window, no video driver.
    Headless,
    // A desktop window with an accelerated renderer (SDL's software one when none is available;
    // see WindowRenderer for how it then draws).
    Windowed,
};

// How a window draws its frames. The environment variable TAMBORO_RENDERER chooses when the
// options leave it at Auto: "auto", "sdl" (or "accelerated"), "cpu" (or "software").
enum class WindowRenderer {
    // Through the window's SDL renderer when it is accelerated; on the CPU when SDL could only
    // give its software renderer (no GPU driver: VMs, remote desktops, a bare X server), which
    // draws the play field far slower than the project's rasteriser. An OpenGL driver that
    // renders on the CPU (Mesa's llvmpipe) counts as accelerated: it spreads over every core.
    Auto,
    // Always through the SDL renderer, accelerated or not. With SDL_RENDER_DRIVER=software this
    // is SDL's own software drawing.
    Sdl,
    // Always the CPU rasteriser headless runs use; the window only shows its picture, through
    // one streaming texture per frame.
    Cpu,
};

struct DisplayOptions {
    DisplayMode mode = DisplayMode::Windowed;
    // Windowed: the window size in screen points (0: 540 x 960). Headless: the picture size in
    // pixels (0: 1080 x 1920).
    int width = 0;
    int height = 0;
    bool fullscreen = false;
    bool vsync = true;
    // Windowed only; see WindowRenderer.
    WindowRenderer renderer = WindowRenderer::Auto;
    std::string title = "Tamboro";
};

// The one output the game draws to. Open makes its draw backend current (DrawBackend::Current),
// so render passes draw into it; the frame loop then calls Present once per frame.
//
// The picture keeps the portrait 9:16 shape of the options: a window of another shape shows it
// letterboxed in the middle, and DrawBackend::Width/Height are the size of that drawn area in
// real pixels (high-DPI screens give more pixels than points).
class Display {
public:
    // False when the output cannot be made: a window was asked for where no display is available
    // (SDL starting only a driver that shows nothing, unless SDL_VIDEODRIVER names it, counts as
    // none), or SDL could not start. The reason goes to error, or without one to one log line.
    static bool Open(const DisplayOptions& options, std::string* error = nullptr);
    static void Close();
    static bool IsOpen();
    static DisplayMode Mode();
    // True when frames are drawn by the CPU rasteriser: headless, or a window drawing on the CPU.
    static bool DrawsOnCpu();

    // Shows the frame drawn by the World's render stage; with vsync, a window waits for the
    // display's refresh here. A frame that drew nothing new is not shown: the window waits for
    // the next refresh or the next event instead, and this says false. Headless, it does nothing.
    static bool Present();
    // The current frame as PNG. Call it after the frame was drawn and before Present (a window's
    // picture is gone once presented). Creates missing folders; false and a log line on failure.
    static bool SaveScreenshot(const std::filesystem::path& path);
    // The current frame's drawn area as packed RGBA rows, top to bottom; false when none is open.
    static bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // Drawn area in pixels (0 when closed).
    static int Width();
    static int Height();

    // A window nobody sees (minimised, hidden, unmapped): its frames need not be drawn.
    static bool IsHidden();

    // A message box of the system's window manager, for a message that must reach a player who
    // started the game from a menu entry and sees no terminal. False when none can be shown.
    static bool ShowMessage(const std::string& title, const std::string& text);

    static void SetFullscreen(bool fullscreen);
    static bool IsFullscreen();

    // A point in window coordinates (SDL mouse events) to drawn-area pixels, as DrawBackend and
    // the UI use them; points on the letterbox bars map outside [0, Width) x [0, Height).
    static Vector2 WindowToOutput(Vector2 windowPoint);
    // A normalised point of the window (SDL touch events, 0..1 on each axis) to drawn-area pixels.
    static Vector2 NormalizedToOutput(Vector2 normalizedPoint);
};

}  // namespace Engine

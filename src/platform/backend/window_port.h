#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/backend/display.h"
#include "platform/core/math.h"
#include "platform/render/draw_backend.h"

namespace Engine {

class DrawBackend;
class SoftwareDrawBackend;

// A desktop window as the display sees it, whatever the platform underneath. The platform's
// backend implements it (backend/sdl); a build without one has no window to open.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    // Null, with the reason, when the platform cannot make a window (or this build has none).
    static std::unique_ptr<WindowPort> Open(const DisplayOptions& options, std::string& error);
    // A message box of the platform's window manager; false when none can be shown.
    static bool ShowMessage(const std::string& title, const std::string& text);

    // Whichever draws the frames: the window's renderer, or the CPU rasteriser.
    virtual DrawBackend& Backend() = 0;
    // The CPU rasteriser when the window draws on the CPU, else null.
    virtual SoftwareDrawBackend* Software() = 0;
    // Shows the frame; `changed` are the drawn area's rectangles drawn since the last one shown
    // (a window drawing on the CPU sends only those to the screen where it can).
    virtual void Present(std::span<const PixelRect> changed) = 0;
    // A frame with nothing new to show: waits for the display's next refresh or an event.
    virtual void WaitForNextFrame() = 0;
    // The renderer's frame (drawn area only) as RGBA rows; only called when Software() is null.
    virtual bool ReadRendererPixels(std::vector<uint8_t>& rgba, int width, int height) = 0;
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    // Minimised, hidden or unmapped: nobody sees its frames.
    virtual bool IsHidden() const = 0;
    virtual Vector2 WindowToOutput(Vector2 windowPoint) const = 0;
    virtual Vector2 NormalizedToOutput(Vector2 normalizedPoint) const = 0;
    // For the log line: the renderer's name and how frames are drawn.
    virtual std::string Describe() const = 0;
};

// The platform's event queue, started with any display (headless too, so tests can push events
// through the same path as a window's).
namespace PlatformQueue {
void Start();
void Stop();
// Sleeps until the platform has an event or the time is up.
void WaitFor(double seconds);
// Ends a WaitFor from any thread.
void Wake();
}  // namespace PlatformQueue

}  // namespace Engine

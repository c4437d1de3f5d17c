/*
 * Holds the one open output in a function-local state: a window, or a CPU picture in memory, with
 * a pointer to whichever backend draws. Open builds the output and makes its backend current, and
 * Close takes that back in the reverse spirit: textures first, then the owner. In between, Present
 * compares the render pipeline's last frame with the one last shown to decide what the window
 * receives. The backend pointer doubles as the open flag, so the queries test it or the window
 * before use.
 */
#include "platform/backend/display.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/backend/backend.h"
#include "platform/backend/headless/software_draw_backend.h"
#include "platform/backend/window_port.h"
#include "platform/core/log.h"
#include "platform/render/png_image.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/texture.h"

namespace Engine {
namespace {

struct State {
    DisplayMode mode = DisplayMode::Headless;
    std::unique_ptr<WindowPort> window;
    std::unique_ptr<SoftwareDrawBackend> headless;  // the picture without a window
    bool queueStarted = false;
    // Not owned: it points at the headless backend or at the window's, and null means closed.
    DrawBackend* backend = nullptr;  // whichever draws
    // TAMBORO_FRAME_STATS=1: the wall-clock moment of the first frame shown and the frames
    // presented, on stderr, for the desktop-load benchmark.
    bool frameStats = false;
    int64_t presented = 0;
    double nextStats = 0.0;
    std::chrono::steady_clock::time_point opened;
    // The pipeline's frame the last Present showed.
    uint64_t shownFrame = 0;
};

State& S() {
    static State s;
    return s;
}

// A caller that takes the reason reports it itself, so the player reads it once.
bool Fail(std::string message, std::string* error) {
    if (error)
        *error = std::move(message);
    else
        Log::Error(message.starts_with("Display:") ? message : "Display: " + message);
    return false;
}

// The CPU rasteriser's picture: headless, or a window drawing on the CPU.
SoftwareDrawBackend* Software(State& s) {
    if (s.headless) return s.headless.get();
    // Null means no CPU picture exists, which sends ReadPixels to the window's own read-back.
    return s.window ? s.window->Software() : nullptr;
}

}  // namespace

bool Display::Open(const DisplayOptions& options, std::string* error) {
    // The old output goes first, so a failure further down leaves nothing open, not the previous
    // display.
    if (IsOpen()) Close();
    Backend::Install();
    auto& s = S();
    if (options.width < 0 || options.height < 0) return Fail("Display: the size must not be negative", error);
    if (options.mode == DisplayMode::Headless) {
        // Each zero is replaced on its own: width 540 with height 0 gives 540x1920.
        const int w = options.width ? options.width : 1080, h = options.height ? options.height : 1920;
        // Multiplied in 64 bits so large sides cannot overflow. The limit is 67,108,864 pixels:
        // 8192x8192 passes, 8193x8192 does not.
        if (static_cast<int64_t>(w) * h > (int64_t{1} << 26))
            return Fail(fmt::format("Display: {}x{} is too large to draw offscreen", w, h), error);
        s.headless = std::make_unique<SoftwareDrawBackend>(w, h);
        s.backend = s.headless.get();
        // Only the event queue: input layers and tests push events through it without a window.
        PlatformQueue::Start();
        s.queueStarted = true;
    } else {
        std::string reason;
        s.window = WindowPort::Open(options, reason);
        if (!s.window)
            return Fail("cannot open a window: " + reason, error);
        s.backend = &s.window->Backend();
    }
    s.mode = options.mode;
    const char* stats = std::getenv("TAMBORO_FRAME_STATS");
    // Unset, empty or beginning with 0 means off, so "01" turns it off as well.
    s.frameStats = stats && *stats && *stats != '0';
    s.presented = 0;
    s.nextStats = 0.0;
    s.opened = std::chrono::steady_clock::now();
    // The CPU backend skips textures that are not its own type, so the store is cleared before a
    // new backend becomes current.
    Textures::Clear();
    DrawBackend::SetCurrent(s.backend);
    RenderPipeline::Invalidate();
    if (s.window)
        Log::Infof("Display: window {}x{}, {}", s.backend->Width(), s.backend->Height(), s.window->Describe());
    else
        Log::Infof("Display: headless {}x{}", s.backend->Width(), s.backend->Height());
    return true;
}

bool Display::ShowMessage(const std::string& title, const std::string& text) {
    return WindowPort::ShowMessage(title, text);
}

void Display::Close() {
    auto& s = S();
    if (!s.backend) return;
    if (s.frameStats)
        std::fprintf(stderr, "frame-stats: presented=%lld seconds=%.3f\n", static_cast<long long>(s.presented),
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - s.opened).count());
    // A backend someone else made current in the meantime is left in place.
    if (DrawBackend::Current() == s.backend) DrawBackend::SetCurrent(nullptr);
    // Runs before the window is destroyed, while the renderer that textures may depend on still
    // exists.
    Textures::Clear();
    s.backend = nullptr;
    s.window.reset();
    s.headless.reset();
    // Balances the start made by a headless Open; a windowed one leaves the flag false.
    if (s.queueStarted) PlatformQueue::Stop();
    s.queueStarted = false;
}

bool Display::IsOpen() {
    return S().backend != nullptr;
}
DisplayMode Display::Mode() {
    // Keeps the last successfully opened mode after Close, so it does not tell whether a display
    // is open.
    return S().mode;
}
bool Display::DrawsOnCpu() {
    return Software(S()) != nullptr;
}

bool Display::Present() {
    auto& s = S();
    if (!s.window) return false;
    const RenderPipeline::FrameDamage frame = RenderPipeline::LastFrame();
    // Zero passes the test below uncompared. The CPU backend's stamps start at 1, so with it a
    // draw made after the pipeline's frame is noticed and the whole picture is shown.
    const uint64_t stamp = s.backend->PictureStamp();
    // The pipeline's one frame since the last shown, with nothing drawn into the picture
    // after it: only what it drew goes to the screen, or nothing when it drew nothing.
    const bool next = frame.frame == s.shownFrame + 1 && (stamp == 0 || stamp == frame.stamp);
    // With shownFrame 7, an empty frame 8 only waits. If frame 9 comes instead, frame 8's changes
    // never reached the window, so 9's rectangles would not be enough and everything is presented.
    if (next && !frame.drawn) {
        s.window->WaitForNextFrame();
        // Recorded although nothing was shown; otherwise the following frame would look like a
        // skipped one and be presented whole.
        s.shownFrame = frame.frame;
        return false;
    }
    const PixelRect all{0, 0, s.backend->Width(), s.backend->Height()};
    s.window->Present(next ? frame.rects : std::span<const PixelRect>(&all, 1));
    s.shownFrame = frame.frame;
    if (!s.frameStats) return true;
    if (s.presented++ == 0) {
        // System time here, so another process can compare it with its own clock; the durations
        // use the steady clock, which time adjustments do not disturb.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::fprintf(stderr, "frame-stats: first-present-ns=%lld\n", static_cast<long long>(ns.count()));
    }
    // Once a second, so a run that is killed still tells its frame rate.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.opened).count();
    if (seconds >= s.nextStats) {
        // Counted from this frame, not from the missed deadline, so a long stall gives one line
        // and no burst.
        s.nextStats = seconds + 1.0;
        std::fprintf(stderr, "frame-stats: presented=%lld seconds=%.3f\n", static_cast<long long>(s.presented),
                     seconds);
    }
    return true;
}

bool Display::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    auto& s = S();
    if (!s.backend) return false;
    width = s.backend->Width();
    height = s.backend->Height();
    rgba.resize(static_cast<size_t>(width) * height * 4);
    if (SoftwareDrawBackend* sw = Software(s)) {
        const auto& px = sw->Pixels();
        for (size_t i = 0; i < px.size(); ++i) {
            // Pixel 0xff102030 becomes the bytes 0x10, 0x20, 0x30, 255.
            rgba[i * 4] = static_cast<uint8_t>(px[i] >> 16);
            rgba[i * 4 + 1] = static_cast<uint8_t>(px[i] >> 8);
            rgba[i * 4 + 2] = static_cast<uint8_t>(px[i]);
            rgba[i * 4 + 3] = 255;
        }
        return true;
    }
    // The window pointer is set here: a headless display has a CPU picture and has already
    // returned.
    return s.window->ReadRendererPixels(rgba, width, height);
}

bool Display::SaveScreenshot(const std::filesystem::path& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!S().backend) {
        Log::Errorf("Screenshot {} not written: no display is open", path.string());
        return false;
    }
    if (!ReadPixels(rgba, w, h)) return false;
    // An opaque picture: without an alpha channel, viewers show exactly what the screen showed.
    const size_t n = static_cast<size_t>(w) * h;
    // Packs four bytes to three in place. Front to back is required: pixel 2 moves from bytes 8-10
    // to 6-8, and the write position never passes the bytes still to be read.
    for (size_t i = 0; i < n; ++i) {
        rgba[i * 3] = rgba[i * 4];
        rgba[i * 3 + 1] = rgba[i * 4 + 1];
        rgba[i * 3 + 2] = rgba[i * 4 + 2];
    }
    if (path.has_parent_path()) {
        // The error code only keeps this from throwing; whether the file could be made is reported
        // by the write below.
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    std::string error;
    const bool ok = PngImage::Write(path, rgba.data(), w, h, 3, error);
    if (!ok) Log::Errorf("Screenshot {} not written: {}", path.string(), error);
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
    if (auto& w = S().window) w->SetFullscreen(fullscreen);
}

bool Display::IsHidden() {
    return S().window && S().window->IsHidden();
}

bool Display::IsFullscreen() {
    return S().window && S().window->IsFullscreen();
}

Vector2 Display::WindowToOutput(Vector2 p) {
    auto& s = S();
    if (!s.window) return p;
    return s.window->WindowToOutput(p);
}

Vector2 Display::NormalizedToOutput(Vector2 p) {
    auto& s = S();
    if (!s.backend) return {};
    // Without a window there are no bars to allow for: (0.5, 0.5) of 1080x1920 is (540, 960).
    if (!s.window) return {p.x * s.backend->Width(), p.y * s.backend->Height()};
    return s.window->NormalizedToOutput(p);
}

}  // namespace Engine

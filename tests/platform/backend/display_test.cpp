#include "platform/backend/display.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/backend/sdl/event_pump.h"
#include "platform/core/log.h"
#include "platform/render/box_renderer.h"
#include "platform/sdk/sdk_worker.h"
#include "platform/render/camera.h"
#include "platform/render/draw_backend.h"
#include "platform/render/materials.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/texture.h"
#include "platform/storage/env_guard.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;
using Engine::Testing::EnvGuard;
using Engine::Testing::TempDir;

class DisplayTest : public WorldTest {
protected:
    void TearDown() override {
        Display::Close();
        WorldTest::TearDown();
    }
};

// An orange box on black, seen from a camera behind and above it.
void BuildBoxScene() {
    SceneObject& cam = SceneObject::Create("Camera");
    cam.transform().localPosition = {0, -3, 1.2f};
    auto& camera = cam.AddComponent<Camera>();
    camera.LookAt({0, 2, 0});
    camera.backgroundTop = camera.horizonColor = camera.backgroundBottom = Color::Black();
    SceneObject& box = SceneObject::Create("Box");
    auto& r = box.AddComponent<BoxRenderer>();
    r.size = {0.5f, 0.5f, 0.5f};
    Material m("Orange", Color{1, 0.5f, 0, 1});
    r.material = Materials::Add(m);
}

std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(Display::ReadPixels(px, w, h));
    EXPECT_EQ(static_cast<size_t>(w) * h * 4, px.size());
    return px;
}

// What the window shows after Present, bars included: the dummy driver's window is a plain
// surface the software renderer keeps drawing into.
std::vector<uint8_t> Presented(int& w, int& h) {
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
    std::vector<uint8_t> px;
    if (!renderer) {
        ADD_FAILURE() << "no renderer";
        return px;
    }
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect kept;
    SDL_RenderGetViewport(renderer, &kept);
    SDL_RenderSetViewport(renderer, nullptr);
    px.resize(static_cast<size_t>(w) * h * 4);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4), 0);
    SDL_RenderSetViewport(renderer, &kept);
    return px;
}

void ResizeWindow(int w, int h) {
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, w, h);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = w;
    e.window.data2 = h;
    EventPump::Dispatch(e);
}

TEST_F(DisplayTest, HeadlessScreenshotOfABoxIsAPngOfTheScreenSize) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 270, 480}));
    EXPECT_EQ(DrawBackend::Current()->Width(), 270);
    EXPECT_EQ(DrawBackend::Current()->Height(), 480);
    BuildBoxScene();
    Frames(1);

    TempDir dir("render");
    const auto file = dir / "shots" / "box.png";  // the folder does not exist yet
    ASSERT_TRUE(Display::SaveScreenshot(file));
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 270);
    EXPECT_EQ(loaded->h, 480);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    int lit = 0, centreR = 0;
    for (int y = 0; y < rgb->h; ++y)
        for (int x = 0; x < rgb->w; ++x) {
            const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
            lit += p[0] > 40;
        }
    // The box sits where the camera looks from: in the middle, a little below the centre.
    const auto* mid =
        static_cast<const uint8_t*>(rgb->pixels) + (rgb->h / 2 + 40) * rgb->pitch + (rgb->w / 2) * 3;
    centreR = mid[0];
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(loaded);
    EXPECT_GT(lit, 1000);
    EXPECT_LT(lit, 270 * 480 / 2);
    EXPECT_GT(centreR, 100);
}

TEST_F(DisplayTest, HeadlessDefaultsToTheReferenceSize) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless}));
    EXPECT_EQ(Display::Width(), 1080);
    EXPECT_EQ(Display::Height(), 1920);
    Display::Close();
    EXPECT_FALSE(Display::IsOpen());
    EXPECT_EQ(DrawBackend::Current(), nullptr);
}

TEST_F(DisplayTest, BadSizesAndClosedDisplaysFailWithAReason) {
    LogCapture log;
    std::string error;
    EXPECT_FALSE(Display::Open({DisplayMode::Headless, -5, 100}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Display::IsOpen());
    EXPECT_FALSE(Display::SaveScreenshot("unused.png"));
    EXPECT_TRUE(log.Contains("no display is open"));
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(Display::ReadPixels(px, w, h));
}

TEST_F(DisplayTest, ScreenshotIntoAnUnwritablePlaceFailsAndSaysWhere) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 16, 16}));
    LogCapture log;
    EXPECT_FALSE(Display::SaveScreenshot("/proc/no/such/place/shot.png"));
    EXPECT_TRUE(log.Contains("/proc/no/such/place/shot.png"));
}

TEST_F(DisplayTest, WindowWithoutADisplayIsAClearError) {
    EnvGuard env({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
    EnvGuard::Set("SDL_VIDEODRIVER", "x11");
    EnvGuard::Set("DISPLAY", nullptr);
    EnvGuard::Set("WAYLAND_DISPLAY", nullptr);
    LogCapture log;
    std::string error;
    EXPECT_FALSE(Display::Open({DisplayMode::Windowed}, &error));
    EXPECT_NE(error.find("cannot open a window"), std::string::npos) << error;
    EXPECT_FALSE(Display::IsOpen());
    // The caller took the reason and says it once; without one the display logs it.
    EXPECT_EQ(log.Count("cannot open a window"), 0);
    EXPECT_FALSE(Display::Open({DisplayMode::Windowed}));
    EXPECT_EQ(log.Count("cannot open a window"), 1);
}

// With no display SDL would start a driver that shows nothing and the game would run unseen.
TEST_F(DisplayTest, NoDisplayIsRefusedUnlessAnInvisibleDriverIsAskedForByName) {
    EnvGuard env({"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"});
    EnvGuard::Set("SDL_VIDEODRIVER", nullptr);
    EnvGuard::Set("DISPLAY", nullptr);
    EnvGuard::Set("WAYLAND_DISPLAY", nullptr);
    std::string error;
    EXPECT_FALSE(Display::Open({DisplayMode::Windowed}, &error));
    EXPECT_NE(error.find("no display is available"), std::string::npos) << error;
    EXPECT_FALSE(Display::IsOpen());

    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    ASSERT_TRUE(Display::Open({DisplayMode::Windowed, 90, 160}, &error)) << error;
    EXPECT_TRUE(Display::IsOpen());
    Display::Close();
}

// The dummy video driver gives a real SDL window without a screen, with SDL's software renderer.
// Both ways of drawing keep the 9:16 picture letterboxed and map input into it.
TEST_F(DisplayTest, WindowKeepsThePortraitPictureLetterboxed) {
    EnvGuard env({"SDL_VIDEODRIVER", "TAMBORO_RENDERER"});
    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    EnvGuard::Set("TAMBORO_RENDERER", nullptr);
    for (const WindowRenderer renderer : {WindowRenderer::Sdl, WindowRenderer::Cpu}) {
        SCOPED_TRACE(renderer == WindowRenderer::Cpu ? "on the CPU" : "through the SDL renderer");
        DisplayOptions options{DisplayMode::Windowed, 540, 960};
        options.renderer = renderer;
        ASSERT_TRUE(Display::Open(options));
        EXPECT_EQ(Display::DrawsOnCpu(), renderer == WindowRenderer::Cpu);
        EXPECT_EQ(Display::Width(), 540);
        EXPECT_EQ(Display::Height(), 960);
        EXPECT_EQ(Display::WindowToOutput({270, 480}), (Vector2{270, 480}));

        // A landscape window: the picture stands in the middle with bars left and right.
        ResizeWindow(1000, 960);
        EXPECT_EQ(Display::Width(), 540);
        EXPECT_EQ(Display::Height(), 960);
        EXPECT_EQ(Display::WindowToOutput({230, 0}), (Vector2{0, 0}));
        EXPECT_EQ(Display::NormalizedToOutput({0.5f, 0.5f}), (Vector2{270, 480}));

        // Drawing goes to the middle only; the bars stay black.
        DrawBackend::Current()->Clear(Color::White());
        std::vector<uint8_t> px = ReadFrame();
        ASSERT_EQ(px.size(), 540u * 960u * 4u);
        EXPECT_EQ(px[(480 * 540 + 270) * 4], 255);
        Display::Present();
        int sw = 0, sh = 0;
        const std::vector<uint8_t> shown = Presented(sw, sh);
        ASSERT_EQ(sw, 1000);
        ASSERT_EQ(sh, 960);
        auto shownRed = [&](int x, int y) { return shown[(static_cast<size_t>(y) * sw + x) * 4]; };
        EXPECT_EQ(shownRed(229, 480), 0);
        EXPECT_EQ(shownRed(230, 0), 255);
        EXPECT_EQ(shownRed(769, 959), 255);
        EXPECT_EQ(shownRed(770, 480), 0);

        // A smaller, taller window: a smaller picture, bars above and below.
        ResizeWindow(540, 600);
        EXPECT_EQ(Display::Width(), 338);
        EXPECT_EQ(Display::Height(), 600);
        EXPECT_EQ(DrawBackend::Current()->Width(), 338);
        px = ReadFrame();
        EXPECT_EQ(px.size(), 338u * 600u * 4u);
        EXPECT_EQ(Display::WindowToOutput({101, 0}), (Vector2{0, 0}));
        Display::Close();
    }
}

// Nobody sees a hidden window, so the frame loop skips its drawing (the dummy driver cannot
// minimise); fullscreen and back keeps the picture's shape.
TEST_F(DisplayTest, AHiddenWindowSaysSoAndFullscreenKeepsThePicture) {
    EnvGuard env({"SDL_VIDEODRIVER", "TAMBORO_RENDERER"});
    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    EnvGuard::Set("TAMBORO_RENDERER", "cpu");
    ASSERT_TRUE(Display::Open({DisplayMode::Windowed, 540, 960}));
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Display::IsHidden());
    SDL_HideWindow(window);
    EXPECT_TRUE(Display::IsHidden());
    SDL_ShowWindow(window);
    EXPECT_FALSE(Display::IsHidden());
    Display::SetFullscreen(true);
    Display::SetFullscreen(false);
    EXPECT_FALSE(Display::IsFullscreen());
    EXPECT_EQ(Display::Width() * 16, Display::Height() * 9);
    Display::Close();
}

// Without acceleration a window draws with the headless rasteriser: the same picture, textures
// made through the current backend included, and the window shows it.
TEST_F(DisplayTest, WindowWithoutAccelerationDrawsWhatHeadlessDraws) {
    EnvGuard env({"SDL_VIDEODRIVER", "TAMBORO_RENDERER"});
    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    EnvGuard::Set("TAMBORO_RENDERER", nullptr);
    BuildBoxScene();
    RenderPipeline::AddPass(RenderPipeline::UiPassOrder, [](DrawBackend& b) {
        if (auto glow = Textures::Glow()) b.DrawTexture(*glow, nullptr, {20, 30, 100, 60}, Color{0, 1, 0, 1});
    });

    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 270, 480}));
    Frames(1);
    const std::vector<uint8_t> headless = ReadFrame();

    ASSERT_TRUE(Display::Open({DisplayMode::Windowed, 270, 480}));
    EXPECT_TRUE(Display::DrawsOnCpu());
    EXPECT_NE(dynamic_cast<SoftwareDrawBackend*>(DrawBackend::Current()), nullptr);
    Frames(1);
    const std::vector<uint8_t> window = ReadFrame();
    ASSERT_EQ(window.size(), headless.size());
    EXPECT_TRUE(window == headless);
    EXPECT_GT(window[(60 * 270 + 70) * 4 + 1], 150);  // the glow's middle

    TempDir dir("render");
    ASSERT_TRUE(Display::SaveScreenshot(dir / "window.png"));
    SDL_Surface* loaded = IMG_Load((dir / "window.png").string().c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, 270);
    ASSERT_EQ(rgba->pitch, 270 * 4);
    const auto* shot = static_cast<const uint8_t*>(rgba->pixels);
    EXPECT_TRUE(std::equal(headless.begin(), headless.end(), shot));
    SDL_FreeSurface(rgba);

    Display::Present();
    int sw = 0, sh = 0;
    EXPECT_TRUE(Presented(sw, sh) == headless);
}

// A window drawing on the CPU draws straight into its own surface when the picture spans the
// surface's width, and copies into it when bars stand left and right; either way, frame after
// frame of small changes and across resizes, the window shows exactly the whole frame.
TEST_F(DisplayTest, AWindowOnTheCpuShowsEachFrameWholeWhetherItDrawsInItsSurfaceOrCopies) {
    EnvGuard env({"SDL_VIDEODRIVER", "TAMBORO_RENDERER"});
    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    EnvGuard::Set("TAMBORO_RENDERER", "cpu");
    float x = 10.f;
    RenderPipeline::AddPass(RenderPipeline::UiPassOrder, [&x](DrawBackend& b) {
        b.Clear(Color{0.1f, 0.2f, 0.3f, 1});
        b.FillRect({x, 40.f, 30.f, 20.f}, Color{1, 0.5f, 0, 1});
        b.FillRect({40.f, 200.f, 100.f, 100.f}, Color{0, 1, 0, 0.5f});
    });
    ASSERT_TRUE(Display::Open({DisplayMode::Windowed, 270, 480}));
    auto* picture = dynamic_cast<SoftwareDrawBackend*>(DrawBackend::Current());
    ASSERT_NE(picture, nullptr);
    SoftwareDrawBackend reference(270, 480);
    RenderPipeline::SetCheckBackend(&reference);
    // Every pixel the window shows: the frame inside the drawn area, black outside it.
    auto showsTheFrame = [&](int left, int top) {
        int sw = 0, sh = 0;
        const std::vector<uint8_t> shown = Presented(sw, sh);
        int wrong = 0;
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const uint8_t* p = &shown[(static_cast<size_t>(y) * sw + x) * 4];
                const int px = x - left, py = y - top;
                uint32_t want = 0;
                if (px >= 0 && px < 270 && py >= 0 && py < 480)
                    want = reference.Pixels()[static_cast<size_t>(py) * 270 + px] & 0xffffffu;
                const uint32_t got = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
                wrong += got != want;
            }
        return wrong;
    };
    auto step = [&](int left, int top = 0) {
        x += 7.f;
        Frames(1);
        Display::Present();
        EXPECT_EQ(showsTheFrame(left, top), 0) << "x " << x;
    };
    for (int i = 0; i < 3; ++i) step(0);
    EXPECT_TRUE(picture->DrawsElsewhere()) << "the picture is drawn in the window's surface";

    ResizeWindow(400, 480);  // bars left and right: copied
    for (int i = 0; i < 3; ++i) step(65);
    EXPECT_FALSE(picture->DrawsElsewhere());

    ResizeWindow(270, 480);
    for (int i = 0; i < 3; ++i) step(0);
    EXPECT_TRUE(picture->DrawsElsewhere());
    ResizeWindow(270, 600);  // bars above and below: still drawn in the surface, 60 rows down
    for (int i = 0; i < 3; ++i) step(0, 60);
    EXPECT_TRUE(picture->DrawsElsewhere());
    ResizeWindow(270, 480);
    Display::SetFullscreen(true);
    Display::SetFullscreen(false);
    ResizeWindow(270, 480);
    for (int i = 0; i < 2; ++i) step(0);
    RenderPipeline::SetCheckBackend(nullptr);
}

// TAMBORO_RENDERER picks the way when the options leave it to the display.
TEST_F(DisplayTest, RendererChoiceComesFromTheOptionsThenTheEnvironment) {
    EnvGuard env({"SDL_VIDEODRIVER", "TAMBORO_RENDERER"});
    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    struct Case {
        const char* env;
        WindowRenderer option;
        bool cpu;
        bool warns;
    };
    const Case cases[] = {
        {nullptr, WindowRenderer::Auto, true, false},  // the dummy driver has no acceleration
        {"auto", WindowRenderer::Auto, true, false},
        {"sdl", WindowRenderer::Auto, false, false},
        {"accelerated", WindowRenderer::Auto, false, false},
        {"cpu", WindowRenderer::Auto, true, false},
        {"software", WindowRenderer::Auto, true, false},
        {"gpu-please", WindowRenderer::Auto, true, true},
        {"cpu", WindowRenderer::Sdl, false, false},
        {"sdl", WindowRenderer::Cpu, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(unset)");
        EnvGuard::Set("TAMBORO_RENDERER", c.env);
        LogCapture log;
        DisplayOptions options{DisplayMode::Windowed, 90, 160};
        options.renderer = c.option;
        ASSERT_TRUE(Display::Open(options));
        EXPECT_EQ(Display::DrawsOnCpu(), c.cpu);
        EXPECT_EQ(log.Count("TAMBORO_RENDERER"), c.warns ? 1 : 0);
        // Either way the frame draws and reads back.
        DrawBackend::Current()->Clear(Color{0, 0, 1, 1});
        const std::vector<uint8_t> px = ReadFrame();
        ASSERT_EQ(px.size(), 90u * 160u * 4u);
        EXPECT_EQ(px[2], 255);
        Display::Present();
        Display::Close();
    }
}

TEST_F(DisplayTest, EventsReachListenersAndQuitIsRemembered) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 16, 16}));
    std::vector<Uint32> seen;
    const int id = EventPump::AddListener([&](const SDL_Event& e) { seen.push_back(e.type); });
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    SDL_PushEvent(&e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(EventPump::QuitRequested());
    EventPump::Poll();
    EXPECT_EQ(seen, (std::vector<Uint32>{SDL_KEYDOWN, SDL_QUIT}));
    EXPECT_TRUE(EventPump::QuitRequested());

    EventPump::ClearQuitRequest();
    EventPump::RemoveListener(id);
    e.type = SDL_KEYUP;
    EventPump::Dispatch(e);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(EventPump::QuitRequested());
}

// Work another thread posts for the main thread wakes a window that waits for events.
TEST_F(DisplayTest, WorkPostedForTheMainThreadWakesTheEventWait) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 16, 16}));
    EventPump::Poll();
    bool ran = false;
    std::thread([&] { SdkClock::PostToMain([&] { ran = true; }); }).join();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1)
        << "an event is queued, so the wait ends now";
    EventPump::Poll();
    SdkClock::DrainMain();
    EXPECT_TRUE(ran);
}

TEST_F(DisplayTest, ListenersAreDroppedWithTheWorld) {
    int calls = 0;
    EventPump::AddListener([&](const SDL_Event&) { ++calls; });
    World::Shutdown();
    World::Boot();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    EventPump::Dispatch(e);
    EXPECT_EQ(calls, 0);
}

}  // namespace

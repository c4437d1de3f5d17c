#include "platform/backend/display.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/sdl/event_pump.h"
#include "platform/core/log.h"
#include "platform/render/box_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/draw_backend.h"
#include "platform/render/materials.h"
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

TEST_F(DisplayTest, HeadlessScreenshotOfABoxIsAPngOfTheScreenSize) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 270, 480}));
    EXPECT_EQ(DrawBackend::Current()->Width(), 270);
    EXPECT_EQ(DrawBackend::Current()->Height(), 480);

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
    EXPECT_NE(error.find("headless"), std::string::npos) << error;
    EXPECT_FALSE(Display::IsOpen());
    EXPECT_EQ(log.Count("cannot open a window"), 1);
}

// The dummy video driver gives a real SDL window without a screen.
TEST_F(DisplayTest, WindowKeepsThePortraitPictureLetterboxed) {
    EnvGuard env({"SDL_VIDEODRIVER"});
    EnvGuard::Set("SDL_VIDEODRIVER", "dummy");
    ASSERT_TRUE(Display::Open({DisplayMode::Windowed, 540, 960}));
    EXPECT_EQ(Display::Width(), 540);
    EXPECT_EQ(Display::Height(), 960);
    EXPECT_EQ(Display::WindowToOutput({270, 480}), (Vector2{270, 480}));

    // A landscape window: the 9:16 picture stands in the middle with bars left and right.
    SDL_Window* w = SDL_GetWindowFromID(1);
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 1000, 960);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = 1000;
    e.window.data2 = 960;
    EventPump::Dispatch(e);
    EXPECT_EQ(Display::Width(), 540);
    EXPECT_EQ(Display::Height(), 960);
    EXPECT_EQ(Display::WindowToOutput({230, 0}), (Vector2{0, 0}));
    EXPECT_EQ(Display::NormalizedToOutput({0.5f, 0.5f}), (Vector2{270, 480}));

    // Drawing goes to the middle only; the bars stay black.
    DrawBackend::Current()->Clear(Color::White());
    std::vector<uint8_t> px;
    int pw = 0, ph = 0;
    ASSERT_TRUE(Display::ReadPixels(px, pw, ph));
    EXPECT_EQ(pw, 540);
    EXPECT_EQ(px[(480 * 540 + 270) * 4], 255);
    Display::Present();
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

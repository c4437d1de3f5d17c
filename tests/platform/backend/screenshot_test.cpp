/*
 * Schedules screenshots and follows each request from Pending to Written or Failed as frames pass.
 * A request is settled while the world runs its frames, not at the moment it is scheduled, so the
 * tests step the world before they look at the file.
 */
#include "platform/backend/screenshot.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/backend/display.h"
#include "platform/render/draw_backend.h"
#include "platform/render/render_pipeline.h"
#include "platform/storage/temp_dir.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;
using Engine::Testing::TempDir;

class ScreenshotTest : public WorldTest {
protected:
    // The display closes before the world is torn down; the temporary folder is a member and
    // outlives both.
    void TearDown() override {
        Display::Close();
        WorldTest::TearDown();
    }
    TempDir dir{"render"};
};

// The picture is the frame of the requested moment: each frame paints a brighter grey, so the
// brightness tells which frame was written.
TEST_F(ScreenshotTest, WritesTheFrameDrawnAtTheRequestedTime) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 32, 64}));
    int frame = 0;
    RenderPipeline::AddPass(0, [&frame](DrawBackend& b) {
        ++frame;
        // Dividing by 255 makes the stored byte equal the frame number: frame 30 is written as
        // grey 30.
        b.Clear(Color{frame / 255.f, frame / 255.f, frame / 255.f, 1});
    });
    Screenshot::Schedule(dir / "at.png", 0.5);
    EXPECT_EQ(Screenshot::Status(), Screenshot::State::Pending);
    Frames(29);  // 0.483 s
    EXPECT_EQ(Screenshot::Status(), Screenshot::State::Pending);
    Frames(1);  // 0.5 s
    EXPECT_EQ(Screenshot::Status(), Screenshot::State::Written);
    EXPECT_TRUE(Screenshot::Finished());
    // These frames paint greys 31 to 35; the file must still hold 30 afterwards.
    Frames(5);

    SDL_Surface* s = IMG_Load((dir / "at.png").string().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 32);
    EXPECT_EQ(s->h, 64);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    EXPECT_EQ(static_cast<const uint8_t*>(rgb->pixels)[0], 30);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(s);
}

TEST_F(ScreenshotTest, WithoutADisplayTheRequestFails) {
    // With no time given, one frame is enough to settle the request, and a failed one must leave
    // no file.
    Screenshot::Schedule(dir / "none.png");
    Frames(1);
    EXPECT_EQ(Screenshot::Status(), Screenshot::State::Failed);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

}  // namespace

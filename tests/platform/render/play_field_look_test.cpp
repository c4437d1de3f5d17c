#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/backend/display.h"
#include "platform/render/render_pipeline.h"
#include "platform/storage/temp_dir.h"
#include "play_field_scene.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

// Draws a whole play field headless and checks the frame is a rich picture, not a flat fill.
TEST_F(WorldTest, PlayFieldFrameIsDrawnWithLaneTilesGunAndSparks) {
    ASSERT_TRUE(Display::Open({DisplayMode::Headless, 540, 960}));
    auto scene = PlayFieldScene::Build(20);
    Frames(1);
    for (auto* b : scene.bursts) b->Play();
    scene.gunAnimator->SetTrigger("Shoot");
    scene.lane->Flash();
    Frames(5);

    // TB_LOOK_DIR keeps the picture for review; otherwise it goes with the test's temp folder.
    Engine::Testing::TempDir temp("render");
    const char* dir = std::getenv("TB_LOOK_DIR");
    const std::filesystem::path out = (dir ? std::filesystem::path(dir) : temp.Path()) / "play_field.png";
    ASSERT_TRUE(Display::SaveScreenshot(out));

    SDL_Surface* shot = IMG_Load(out.string().c_str());
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 540);
    EXPECT_EQ(shot->h, 960);
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGB24, 0);
    std::set<uint32_t> colours;
    for (int y = 0; y < rgb->h; y += 4)
        for (int x = 0; x < rgb->w; x += 4) {
            const auto* p = static_cast<const uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
        }
    EXPECT_GT(colours.size(), 300u);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(shot);
    Display::Close();
}

}  // namespace

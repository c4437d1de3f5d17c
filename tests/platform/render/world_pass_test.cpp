/*
 * Builds small scenes, runs one frame and checks the colours that the world pass leaves in a 180
 * by 320 software backend. The fixture's camera stands at y -3, a little above the floor, and
 * looks towards positive y, so a smaller y is nearer. Background and fog are neutralised, which
 * makes a zero pixel mean that nothing was drawn there. Tests place renderers, call Frames and
 * then read pixels, mostly by projecting a world point through the same camera.
 */
#include "platform/render/world_pass.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/render/box_renderer.h"
#include "platform/render/camera.h"
#include "platform/render/lane_renderer.h"
#include "platform/render/materials.h"
#include "platform/render/quad_renderer.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

class WorldPassTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        DrawBackend::SetCurrent(&backend);
        SceneObject& o = SceneObject::Create("Camera");
        o.transform().localPosition = {0, -3, 1};
        camera = &o.AddComponent<Camera>();
        camera->LookAt({0, 2, 0.25f});
        camera->backgroundTop = camera->horizonColor = camera->backgroundBottom = Color::Black();
        camera->fogEnd = 0;  // no fog: exact colours
    }
    void TearDown() override {
        DrawBackend::SetCurrent(nullptr);
        WorldTest::TearDown();
    }
    // Makes a half unit cube centred on the given point. At z 0.25 it stands on the floor, and
    // with y 0 its front face is at y -0.25, where several tests take their sample.
    BoxRenderer& Box(const char* name, Vector3 at, Color c) {
        SceneObject& o = SceneObject::Create(name);
        o.transform().localPosition = at;
        auto& b = o.AddComponent<BoxRenderer>();
        b.size = {0.5f, 0.5f, 0.5f};
        b.material = Materials::Add(Material(name, c));
        return b;
    }
    // Projects the point with the backend's current size, so it must lie within the camera's view.
    // The fractions of the screen position are dropped and the top byte of the pixel is masked
    // off.
    uint32_t Pixel(Vector3 world) const {
        Vector2 s;
        EXPECT_TRUE(camera->View(backend.Width(), backend.Height()).WorldToScreen(world, s));
        return backend.Pixels()[static_cast<size_t>(s.y) * backend.Width() + static_cast<size_t>(s.x)] &
               0xffffff;
    }
    static int Red(uint32_t p) { return (p >> 16) & 255; }
    static int Green(uint32_t p) { return (p >> 8) & 255; }

    SoftwareDrawBackend backend{180, 320};
    Camera* camera = nullptr;
};

// The nearer box covers the farther one whichever was made first.
TEST_F(WorldPassTest, NearerRenderersAreDrawnOverFartherOnes) {
    for (bool nearFirst : {true, false}) {
        // Each round starts from an empty world. SetUp then makes a new camera and points the
        // fixture at it, as the former one went with the world.
        World::Shutdown();
        SetUp();
        if (nearFirst) Box("Near", {0, 0, 0.25f}, {1, 0, 0, 1});
        Box("Far", {0, 0.4f, 0.25f}, {0, 1, 0, 1});
        if (!nearFirst) Box("Near", {0, 0, 0.25f}, {1, 0, 0, 1});
        Frames(1);
        const uint32_t p = Pixel({0, -0.25f, 0.25f});  // the near box's front face
        EXPECT_GT(Red(p), 60) << nearFirst;
        // Red only has to pass a threshold, but green must be exactly zero, as any of it would be
        // the far box showing through.
        EXPECT_EQ(Green(p), 0) << nearFirst;
        // The far box's top still shows above the near one.
        EXPECT_GT(Green(Pixel({0, 0.55f, 0.5f})), 60) << nearFirst;
    }
}

TEST_F(WorldPassTest, SortingOrderComesBeforeDistance) {
    auto& near = Box("Near", {0, 0, 0.25f}, {1, 0, 0, 1});
    auto& far = Box("Far", {0, 0.4f, 0.25f}, {0, 1, 0, 1});
    // A lower order is drawn earlier, so the far box with its default order now lands on top.
    near.sortingOrder = -1;
    (void)far;
    Frames(1);
    // The line of sight to this point enters the near box's top at about y -0.18 and meets the far
    // box's front at y 0.15. By distance alone the pixel would be red.
    EXPECT_GT(Green(Pixel({0, 0.1f, 0.45f})), 60);
}

TEST_F(WorldPassTest, DisabledAndInactiveRenderersAreNotDrawn) {
    auto& a = Box("A", {0, 0, 0.25f}, {1, 0, 0, 1});
    auto& b = Box("B", {0, 0, 0.25f}, {0, 1, 0, 1});
    a.SetEnabled(false);
    b.gameObject().SetActive(false);
    Frames(1);
    // Both boxes fill the same space, so a black pixel proves that the disabled component and the
    // inactive object were both skipped.
    EXPECT_EQ(Pixel({0, -0.25f, 0.25f}), 0u);
    a.SetEnabled(true);
    Frames(1);
    EXPECT_GT(Red(Pixel({0, -0.25f, 0.25f})), 60);
}

TEST_F(WorldPassTest, ABoxWithoutMaterialIsMagenta) {
    auto& b = Box("Bare", {0, 0, 0.25f}, Color::White());
    // Box has already assigned a white material, which is taken away again here.
    b.material = nullptr;
    Frames(1);
    const uint32_t p = Pixel({0, -0.25f, 0.25f});
    EXPECT_GT(Red(p), 60);
    // A white box would have as much green as red, so this tells magenta apart from it.
    EXPECT_LT(Green(p), Red(p) / 2);
    EXPECT_GT(static_cast<int>(p & 255), 60);
}

TEST_F(WorldPassTest, FloorsReachingBehindTheCameraAreClippedNotTorn) {
    SceneObject& o = SceneObject::Create("Floor");
    auto& q = o.AddComponent<QuadRenderer>();
    q.size = {4, 40};  // from y = -20 (behind the camera) to 20
    q.material = Materials::Add(Material("Floor", {0, 0, 1, 1}));
    Frames(1);
    const auto& px = backend.Pixels();
    // The floor fills the bottom of the screen edge to edge and nothing above the horizon.
    for (int x = 0; x < backend.Width(); x += 10)
        EXPECT_EQ(px[(backend.Height() - 1) * backend.Width() + x] & 255, 255u);
    // Column 90 is the middle of the screen and row 2 is close to its top edge.
    EXPECT_EQ(px[2 * backend.Width() + 90] & 0xffffff, 0u);
}

TEST_F(WorldPassTest, ScreenQuadsUseTheReferenceCanvas) {
    SceneObject& o = SceneObject::Create("Strip");
    // The canvas is 1080 by 1920 with its origin in the middle and y pointing up. The quad covers
    // x 0 to 540 and y -960 to 0, which at a sixth of the size is pixels 90 to 180 across and 160
    // to 320 down.
    o.transform().localPosition = {270, -480, 0};  // the middle of the lower right quarter
    auto& q = o.AddComponent<QuadRenderer>();
    q.space = RenderSpace::Screen;
    q.size = {540, 960};
    q.material = Materials::Add(Material("Strip", {0, 1, 0, 1}));
    Frames(1);
    const auto& px = backend.Pixels();
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * backend.Width() + x] & 0xffffff; };
    EXPECT_EQ(at(135, 240), 0x00ff00u);
    EXPECT_EQ(at(45, 240), 0u);
    EXPECT_EQ(at(135, 80), 0u);
}

TEST_F(WorldPassTest, TheLaneGlowsAtItsHitLine) {
    SceneObject& o = SceneObject::Create("Lane");
    auto& lane = o.AddComponent<LaneRenderer>();
    lane.material = Materials::Add(Material("Lane", {0.05f, 0.05f, 0.1f, 1}));
    lane.hitLineY = 1.f;
    lane.hitLineColor = {1, 0, 0, 1};
    // With the other parts clear, strong red can come only from the hit line.
    lane.barColor = lane.gridColor = lane.horizonColor = lane.columnColor = Color::Clear();
    Frames(1);
    EXPECT_GT(Red(Pixel({0, 1.f, 0})), 200);
    EXPECT_LT(Red(Pixel({0, 3.f, 0})), 60);
    // The rails are lit along the lane.
    EXPECT_GT(Pixel({0.65f, 3.f, 0}) & 255, 150u);
}

}  // namespace

/*
 * Checks how a camera turns world points into pixels, and which of several cameras counts as the
 * main one. The fixture places one camera and keeps a 540 by 960 view of it; the projection tests
 * push points through that view and compare pixels. The main-camera test instead adds, disables
 * and destroys cameras, asking again after each step.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "support/world_fixture.h"

namespace {

using namespace Engine;

// The play field's camera: behind and above the gun, looking up the lane.
class CameraTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        SceneObject& o = SceneObject::Create("Camera");
        o.transform().localPosition = {0, -2.5f, 1.3f};
        camera = &o.AddComponent<Camera>();
        camera->LookAt({0, 3, 0});
        view = camera->View(540, 960);
    }
    // A point that fails to project is reported, but the test goes on with (-1, -1), because
    // WorldToScreen leaves its output alone when it returns false.
    Vector2 Screen(Vector3 p) const {
        Vector2 s{-1, -1};
        EXPECT_TRUE(view.WorldToScreen(p, s)) << p.x << "," << p.y << "," << p.z;
        return s;
    }
    float LaneWidthOnScreen(float y) const { return Screen({0.65f, y, 0}).x - Screen({-0.65f, y, 0}).x; }

    Camera* camera = nullptr;
    CameraView view;
};

TEST_F(CameraTest, FurtherUpTheLaneDrawsHigherAndSmaller) {
    const float ys[] = {-1.f, 0.f, 2.f, 6.f, 15.f, 40.f};
    for (size_t i = 1; i < std::size(ys); ++i) {
        EXPECT_LT(Screen({0, ys[i], 0}).y, Screen({0, ys[i - 1], 0}).y) << "y " << ys[i];
        EXPECT_LT(LaneWidthOnScreen(ys[i]), LaneWidthOnScreen(ys[i - 1])) << "y " << ys[i];
    }
    // The lane at the hit line spans most of the portrait width without leaving it.
    EXPECT_GT(LaneWidthOnScreen(0.f), 540 * 0.6f);
    EXPECT_LT(LaneWidthOnScreen(0.f), 540.f);
}

TEST_F(CameraTest, LaneCentreLineProjectsToTheScreenCentre) {
    for (float y : {-1.f, 0.f, 3.f, 10.f, 50.f}) EXPECT_NEAR(Screen({0, y, 0}).x, 270.f, 1e-3f) << "y " << y;
    // Right in the world is right on screen, up is up.
    EXPECT_GT(Screen({0.5f, 2, 0}).x, 270.f);
    // World z points up while screen y grows downwards, so the raised point has the smaller y.
    EXPECT_LT(Screen({0, 2, 0.5f}).y, Screen({0, 2, 0}).y);
    // The point looked at is the middle of the screen.
    const Vector2 c = Screen({0, 3, 0});
    EXPECT_NEAR(c.x, 270.f, 1e-3f);
    EXPECT_NEAR(c.y, 480.f, 1e-2f);
}

TEST_F(CameraTest, TheLaneVanishesAtTheHorizon) {
    const float h = view.HorizonY();
    EXPECT_GT(h, 0.f);
    // The camera looks down, from z 1.3 to z 0, so the horizon lies above the middle row, 480.
    EXPECT_LT(h, 480.f);
    EXPECT_GT(Screen({0, 60, 0}).y, h);
    EXPECT_NEAR(Screen({0, 5000, 0}).y, h, 2.f);
}

TEST_F(CameraTest, PointsBehindTheCameraDoNotProject) {
    Vector2 s{123, 456};
    EXPECT_FALSE(view.WorldToScreen({0, -5, 0}, s));
    EXPECT_EQ(s, (Vector2{123, 456}));
}

TEST_F(CameraTest, ProjectionScalesWithTheOutput) {
    // Both outputs are 9:16, so doubling the size doubles each coordinate with no change of
    // framing.
    const CameraView big = camera->View(1080, 1920);
    Vector2 a, b;
    ASSERT_TRUE(view.WorldToScreen({0.4f, 1, 0.1f}, a));
    ASSERT_TRUE(big.WorldToScreen({0.4f, 1, 0.1f}, b));
    EXPECT_NEAR(b.x, a.x * 2, 1e-2f);
    EXPECT_NEAR(b.y, a.y * 2, 1e-2f);
}

TEST_F(CameraTest, MainIsTheDeepestEnabledCameraThenTheLatest) {
    EXPECT_EQ(Camera::Main(), camera);
    auto& second = SceneObject::Create("Second").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &second);
    camera->depth = 1;
    EXPECT_EQ(Camera::Main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    // The first camera is still disabled here, so destroying the second leaves no candidate, and
    // this must show without a frame in between.
    World::Destroy(second.gameObject());
    EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace

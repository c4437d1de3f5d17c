#include "platform/render/render_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/core/log.h"
#include "platform/render/frame_recorder.h"
#include "support/world_fixture.h"

namespace {

using namespace Engine;

class RenderPipelineTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        DrawBackend::SetCurrent(&backend);
    }
    void TearDown() override {
        DrawBackend::SetCurrent(nullptr);
        WorldTest::TearDown();
    }
    SoftwareDrawBackend backend{4, 4};
    std::string order;
};

TEST_F(RenderPipelineTest, PassesRunInOrderEachFrame) {
    RenderPipeline::AddPass(100, [this](DrawBackend&) { order += "ui "; });
    RenderPipeline::AddPass(0, [this](DrawBackend&) { order += "world "; });
    RenderPipeline::AddPass(100, [this](DrawBackend&) { order += "ui2 "; });
    RenderPipeline::AddPass(-5, [this](DrawBackend& b) {
        // Passes draw through the frame's recorder, for the current backend.
        EXPECT_EQ(b.Width(), backend.Width());
        order += "sky ";
    });
    Frames(2);
    EXPECT_EQ(order, "sky world ui ui2 sky world ui ui2 ");
}

TEST_F(RenderPipelineTest, NothingRunsWithoutABackend) {
    RenderPipeline::AddPass(0, [this](DrawBackend&) { order += "x"; });
    DrawBackend::SetCurrent(nullptr);
    Frames(3);
    EXPECT_EQ(order, "");
}

TEST_F(RenderPipelineTest, PassesAreDroppedWithTheWorld) {
    RenderPipeline::AddPass(0, [this](DrawBackend&) { order += "old "; });
    World::Shutdown();
    World::Boot();
    DrawBackend::SetCurrent(&backend);
    EXPECT_EQ(RenderPipeline::PassCount(), 0);
    RenderPipeline::AddPass(0, [this](DrawBackend&) { order += "new "; });
    Frames(1);
    EXPECT_EQ(order, "new ");
}

TEST_F(RenderPipelineTest, AFailingPassIsLoggedOnceAndTheOthersGoOn) {
    LogCapture log;
    RenderPipeline::AddPass(0, [](DrawBackend&) { throw std::runtime_error("lost texture"); });
    RenderPipeline::AddPass(1, [this](DrawBackend&) { order += "ui "; });
    Frames(3);
    EXPECT_EQ(order, "ui ui ui ");
    EXPECT_EQ(log.Count("lost texture"), 1);
}

TEST_F(RenderPipelineTest, APassAddedWhileDrawingStartsNextFrame) {
    RenderPipeline::AddPass(10, [this](DrawBackend&) {
        order += "a ";
        if (order == "a ") RenderPipeline::AddPass(0, [this](DrawBackend&) { order += "b "; });
    });
    Frames(2);
    EXPECT_EQ(order, "a b a ");
}

// The pipeline draws only what changed: a frame like the last draws nothing, a moved square
// draws its old and new places, and the picture is always the one drawn whole.
TEST_F(RenderPipelineTest, OnlyWhatChangedIsDrawnAgain) {
    SoftwareDrawBackend picture(64, 48), reference(64, 48);
    DrawBackend::SetCurrent(&picture);
    float x = 4.f;
    Color tint{1, 0.5f, 0.2f, 0.8f};
    RenderPipeline::AddPass(0, [&](DrawBackend& b) {
        b.FillRect({0, 0, 64, 48}, {0.1f, 0.1f, 0.3f, 1});
        b.FillRect({x, 10, 6, 6}, tint);
        b.FillRect({40, 30, 8, 8}, {0.2f, 1, 0.4f, 0.6f}, BlendMode::Additive);
    });
    RenderPipeline::SetCheckBackend(&reference);
    auto same = [&] { return std::ranges::equal(picture.Pixels(), reference.Pixels()); };
    RenderPipeline::RenderFrame();
    EXPECT_TRUE(RenderPipeline::LastFrame().drawn);
    EXPECT_TRUE(RenderPipeline::LastFrame().whole);
    EXPECT_TRUE(same());

    RenderPipeline::RenderFrame();
    EXPECT_FALSE(RenderPipeline::LastFrame().drawn);

    x = 20.f;
    RenderPipeline::RenderFrame();
    const auto moved = RenderPipeline::LastFrame();
    ASSERT_TRUE(moved.drawn);
    EXPECT_FALSE(moved.whole);
    int64_t area = 0;
    for (const PixelRect& r : moved.rects) area += r.Area();
    EXPECT_LE(area, 2 * 8 * 8);
    EXPECT_TRUE(same());

    tint.a = 0.3f;
    RenderPipeline::RenderFrame();
    EXPECT_FALSE(RenderPipeline::LastFrame().whole);
    EXPECT_TRUE(same());

    // Drawn over from outside the pipeline: the next frame is whole again.
    picture.FillRect({0, 0, 64, 48}, Color::White());
    RenderPipeline::RenderFrame();
    EXPECT_TRUE(RenderPipeline::LastFrame().whole);
    EXPECT_TRUE(same());
    RenderPipeline::Invalidate();
    RenderPipeline::RenderFrame();
    EXPECT_TRUE(RenderPipeline::LastFrame().whole);
    RenderPipeline::SetCheckBackend(nullptr);
    DrawBackend::SetCurrent(&backend);
}

// A dear start of the frame (a full-screen background) that the last frame drew the same is
// not drawn again: the picture after it was kept aside. Every frame still equals its whole
// redraw, through flashes of the background, partial frames, whole frames drawn in bands and a
// new picture size.
TEST(FrameRecorderKept, ADearStartSharedWithTheLastFrameIsKeptNotDrawnAgain) {
    SoftwareDrawBackend picture(64, 48), reference(64, 48);
    FrameRecorder recorder(picture);
    recorder.SetBandRows(7);  // whole frames drawn band by band too
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16; ++i)
        for (const int c : {i * 16, 255 - i * 9, i * 37 % 256, 255}) rgba.push_back(static_cast<uint8_t>(c));
    auto texture = picture.CreateTexture(4, 4, rgba.data());
    ASSERT_TRUE(texture);
    // See-through, so drawing it twice would show.
    const Color plain{1, 1, 1, 0.8f};
    Color background = plain, overlay{0.1f, 0.2f, 0.1f, 1};
    float x = 4.f;
    auto frame = [&] {
        recorder.Begin();
        const float w = static_cast<float>(recorder.Width()), h = static_cast<float>(recorder.Height());
        recorder.FillRect({0, 0, w, h}, {0.1f, 0.1f, 0.3f, 1});
        recorder.DrawTexture(*texture, nullptr, {-3, -2, w + 6, h + 4}, background);
        recorder.FillRect({0, 0, w, h}, overlay, BlendMode::Additive);
        recorder.FillRect({x, 10, 6, 6}, {1, 0.5f, 0.2f, 0.8f});
        recorder.Finish();
        recorder.ReplayWhole(reference);
        return std::ranges::equal(picture.Pixels(), reference.Pixels());
    };
    EXPECT_TRUE(frame());
    EXPECT_EQ(recorder.KeptCalls(), 0u);  // nothing to compare with yet
    struct Step {
        const char* what;
        Color background, overlay;
        float x;
        size_t kept;
    };
    const Step steps[] = {
        {"the overlay changes: the start is kept", plain, {0.2f, 0.1f, 0.1f, 1}, 4, 2},
        {"and drawn from what was kept", plain, {0.3f, 0.1f, 0.2f, 1}, 4, 2},
        {"a square moves: a partial frame", plain, {0.3f, 0.1f, 0.2f, 1}, 30, 2},
        {"the background flashes", {0.5f, 1, 1, 1}, {0.3f, 0.1f, 0.2f, 1}, 30, 0},
        {"flashing on", {0.6f, 1, 1, 1}, {0.3f, 0.1f, 0.2f, 1}, 30, 0},
        {"the flash ends", plain, {0.4f, 0.1f, 0.2f, 1}, 30, 0},
        {"kept again", plain, {0.5f, 0.1f, 0.2f, 1}, 12, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        background = s.background;
        overlay = s.overlay;
        x = s.x;
        EXPECT_TRUE(frame());
        EXPECT_EQ(recorder.KeptCalls(), s.kept);
    }
    picture.Resize(40, 30);
    reference.Resize(40, 30);
    EXPECT_TRUE(frame());
    EXPECT_EQ(recorder.KeptCalls(), 0u);
    overlay = Color::Black();
    EXPECT_TRUE(frame());
    EXPECT_EQ(recorder.KeptCalls(), 2u);
}

// A background that covers the picture and flashes (its tint changes) is not drawn again: the
// picture it was kept with is put back times the tint, exactly as drawing it would give.
TEST(FrameRecorderKept, AFlashingCoverIsPutBackTintedNotDrawnAgain) {
    SoftwareDrawBackend picture(64, 48), reference(64, 48);
    FrameRecorder recorder(picture);
    recorder.SetBandRows(7);
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 16; ++i)
        for (const int c : {i * 16, 255 - i * 9, i * 37 % 256, 255}) rgba.push_back(static_cast<uint8_t>(c));
    auto texture = picture.CreateTexture(4, 4, rgba.data());
    ASSERT_TRUE(texture);
    Color under{0.1f, 0.1f, 0.3f, 1}, cover = Color::White(), overlay{0.1f, 0.2f, 0.1f, 1};
    float x = 4.f;
    auto frame = [&] {
        recorder.Begin();
        const float w = static_cast<float>(recorder.Width()), h = static_cast<float>(recorder.Height());
        recorder.FillRect({0, 0, w, h}, under);
        // Magnified and off the picture's edges, cut along the other diagonal than FillRect's.
        const Vertex2D v[4] = {{-3.3f, -2.f, cover, 0, 0},
                               {w + 5.7f, -2.f, cover, 1, 0},
                               {w + 5.7f, h + 4.1f, cover, 1, 1},
                               {-3.3f, h + 4.1f, cover, 0, 1}};
        const int idx[6] = {0, 1, 3, 1, 2, 3};
        recorder.DrawGeometry(texture.get(), v, idx);
        recorder.FillRect({0, 0, w, h}, overlay, BlendMode::Additive);
        recorder.FillRect({x, 10, 6, 6}, {1, 0.5f, 0.2f, 0.8f});
        recorder.Finish();
        recorder.ReplayWhole(reference);
        return std::ranges::equal(picture.Pixels(), reference.Pixels());
    };
    EXPECT_TRUE(frame());
    struct Step {
        const char* what;
        Color under, cover, overlay;
        float x;
        size_t kept;
        bool tinted, whole;
    };
    const Color pink{1, 0.45f, 0.8f, 1}, cyan{0.2f, 0.9f, 1, 1};
    const Step steps[] = {
        {"kept", under, Color::White(), {0.2f, 0.1f, 0.1f, 1}, 4, 2, false, true},
        {"a flash starts", under, pink, {0.2f, 0.1f, 0.1f, 1}, 4, 2, true, true},
        {"and changes", under, cyan, {0.3f, 0.1f, 0.1f, 1}, 4, 2, true, true},
        {"a partial frame in the flash", under, cyan, {0.3f, 0.1f, 0.1f, 1}, 30, 2, true, false},
        {"what the cover hides changes", Color::Black(), cyan, {0.3f, 0.1f, 0.1f, 1}, 30, 2, true, true},
        {"the flash ends", Color::Black(), Color::White(), {0.3f, 0.1f, 0.2f, 1}, 30, 2, false, true},
        {"a partial frame after it", Color::Black(), Color::White(), {0.3f, 0.1f, 0.2f, 1}, 12, 2, false, false},
        {"a see-through tint is drawn", Color::Black(), {1, 1, 1, 0.5f}, {0.3f, 0.1f, 0.2f, 1}, 12, 0, false, true},
        {"kept again once it stays", Color::Black(), Color::White(), {0.3f, 0.1f, 0.2f, 1}, 12, 0, false, true},
        {"", Color::Black(), Color::White(), {0.4f, 0.1f, 0.2f, 1}, 12, 2, false, true},
        {"tinted again", Color::Black(), pink, {0.4f, 0.1f, 0.2f, 1}, 12, 2, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        under = s.under;
        cover = s.cover;
        overlay = s.overlay;
        x = s.x;
        EXPECT_TRUE(frame());
        EXPECT_EQ(recorder.KeptCalls(), s.kept);
        EXPECT_EQ(recorder.KeptTinted(), s.tinted);
        EXPECT_EQ(recorder.LastWhole(), s.whole);
    }
}

TEST_F(RenderPipelineTest, AMoveTooSmallToSeeWaitsUntilItAddsUp) {
    SoftwareDrawBackend picture(64, 48), reference(64, 48);
    DrawBackend::SetCurrent(&picture);
    float x = 4.f, inner = 30.f;
    float glow = 10.f;
    Color tint{1, 0.5f, 0.2f, 0.8f};
    RenderPipeline::AddPass(0, [&](DrawBackend& b) {
        b.FillRect({0, 0, 64, 48}, {0.1f, 0.1f, 0.3f, 1});
        b.FillRect({x, 10, 6, 6}, tint);
        b.FillRect({26, 26, glow, 10}, {0.2f, 1, 0.4f, 0.6f}, BlendMode::Additive);
        b.FillRect({inner, 28, 2, 2}, Color::White());
    });
    RenderPipeline::SetCheckBackend(&reference);
    auto same = [&] { return std::ranges::equal(picture.Pixels(), reference.Pixels()); };
    // Frames the world runs one after the other.
    auto frame = [&] {
        World::Step(1.0 / 60.0);
        EXPECT_TRUE(same());
        return RenderPipeline::LastFrame().drawn;
    };
    EXPECT_TRUE(frame());
    x += 0.1f;
    EXPECT_FALSE(frame());
    x += 0.1f;
    EXPECT_FALSE(frame());
    x += 0.1f;  // 0.3 from where it was drawn
    EXPECT_TRUE(frame());
    x += 0.1f;
    EXPECT_FALSE(frame());

    tint.a += 0.001f;
    EXPECT_FALSE(frame());
    tint.a += 0.01f;
    EXPECT_TRUE(frame());

    // What is drawn over anyway takes its small move with it: the inner square is drawn where
    // it is when the glow under it grows, so its next small step is again small.
    inner += 0.2f;
    glow += 1.f;
    EXPECT_TRUE(frame());
    inner += 0.2f;
    EXPECT_FALSE(frame());

    // A frame drawn by itself, not after the one before, is exact.
    x += 0.1f;
    RenderPipeline::RenderFrame();
    EXPECT_TRUE(RenderPipeline::LastFrame().drawn);
    EXPECT_TRUE(same());
    RenderPipeline::SetCheckBackend(nullptr);
    DrawBackend::SetCurrent(&backend);
}

}  // namespace

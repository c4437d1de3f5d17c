#include "platform/render/render_pipeline.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/backend/headless/software_draw_backend.h"
#include "platform/core/log.h"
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
        EXPECT_EQ(&b, &backend);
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

}  // namespace

#include <gtest/gtest.h>

#include "platform/ui/image_mesh.h"

namespace {

using namespace Engine;

constexpr RectF kBox{100, 200, 400, 400};  // output pixels, y down; centre (300, 400)
constexpr RectF kUv{0, 0, 1, 1};

struct RadialCase {
    const char* name;
    float amount;
    FillOrigin origin;
    bool clockwise;
    float areaFraction;
    // The part of the box every vertex must lie in (inclusive), as fractions: x0, y0, x1, y1.
    float region[4];
};

// Angles are measured in the box's own square: 1/8 of a turn from the top ends at a corner.
const RadialCase kRadial[] = {
    {"QuarterClockwiseFromTop", 0.25f, FillOrigin::Top, true, 0.25f, {0.5f, 0, 1, 0.5f}},
    {"QuarterCounterClockwiseFromTop", 0.25f, FillOrigin::Top, false, 0.25f, {0, 0, 0.5f, 0.5f}},
    {"HalfClockwiseFromTop", 0.5f, FillOrigin::Auto, true, 0.5f, {0.5f, 0, 1, 1}},
    {"EighthEndsAtTheCorner", 0.125f, FillOrigin::Top, true, 0.125f, {0.5f, 0, 1, 0.5f}},
    {"QuarterClockwiseFromBottom", 0.25f, FillOrigin::Bottom, true, 0.25f, {0, 0.5f, 0.5f, 1}},
    {"ThreeQuartersFromRight", 0.75f, FillOrigin::Right, true, 0.75f, {0, 0, 1, 1}},
    // tan(36°)/8 of the square: the fan's edge crosses the top edge before the corner.
    {"TenthIsASliver", 0.1f, FillOrigin::Top, true, 0.0908178f, {0.5f, 0, 1, 0.5f}},
};

class RadialFill : public ::testing::TestWithParam<RadialCase> {};

TEST_P(RadialFill, CoversTheRightShareOfTheRightQuadrants) {
    const auto& c = GetParam();
    UiMesh mesh;
    ImageMesh::Radial(mesh, kBox, kUv, c.amount, c.origin, c.clockwise, Color::White());
    EXPECT_NEAR(ImageMesh::Area(mesh) / (kBox.w * kBox.h), c.areaFraction, 1e-4f);
    for (const auto& v : mesh.vertices) {
        const float fx = (v.x - kBox.x) / kBox.w, fy = (v.y - kBox.y) / kBox.h;
        EXPECT_GE(fx, c.region[0] - 1e-4f);
        EXPECT_LE(fx, c.region[2] + 1e-4f);
        EXPECT_GE(fy, c.region[1] - 1e-4f);
        EXPECT_LE(fy, c.region[3] + 1e-4f);
        // Texture coordinates follow the position.
        EXPECT_NEAR(v.u, fx, 1e-4f);
        EXPECT_NEAR(v.v, fy, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RadialFill, ::testing::ValuesIn(kRadial),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RadialFillEnds, EmptyDrawsNothingAndFullIsTheWholeQuad) {
    UiMesh mesh;
    ImageMesh::Radial(mesh, kBox, kUv, 0.f, FillOrigin::Top, true, Color::White());
    EXPECT_TRUE(mesh.indices.empty());
    ImageMesh::Radial(mesh, kBox, kUv, 1.f, FillOrigin::Top, true, Color::White());
    EXPECT_NEAR(ImageMesh::Area(mesh), kBox.w * kBox.h, 1e-2f);
    // Tiny sweeps still make valid triangles.
    mesh.Clear();
    ImageMesh::Radial(mesh, kBox, kUv, 1e-4f, FillOrigin::Top, true, Color::White());
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
}

TEST(SlicedMesh, CornersKeepTheirSizeAndShrinkTogetherWhenTooBig) {
    UiMesh mesh;
    ImageMesh::Sliced(mesh, {0, 0, 300, 100}, kUv, {20, 20, 20, 20}, {0.25f, 0.25f, 0.25f, 0.25f},
                      Color::White());
    ASSERT_EQ(mesh.vertices.size(), 9u * 4u);
    // The top-left corner quad: 20 × 20 pixels showing a quarter of the texture each way.
    EXPECT_FLOAT_EQ(mesh.vertices[1].x, 20);
    EXPECT_FLOAT_EQ(mesh.vertices[2].y, 20);
    EXPECT_FLOAT_EQ(mesh.vertices[2].u, 0.25f);
    EXPECT_NEAR(ImageMesh::Area(mesh), 300 * 100, 1e-2f);

    mesh.Clear();
    ImageMesh::Sliced(mesh, {0, 0, 30, 30}, kUv, {20, 20, 20, 20}, {0.25f, 0.25f, 0.25f, 0.25f},
                      Color::White());
    // Edges wider than the rectangle meet in the middle; the empty centre is left out.
    EXPECT_EQ(mesh.vertices.size(), 4u * 4u);
    EXPECT_FLOAT_EQ(mesh.vertices[1].x, 15);
    EXPECT_NEAR(ImageMesh::Area(mesh), 30 * 30, 1e-2f);
}

TEST(SlicedMesh, APillKeepsItsPiecesAtScalesAHairApart) {
    // A pill's borders fill its height; a breathing scale leaves a middle row a rounding error
    // tall, or none. Either way the mesh must be the same pieces, meeting without a gap.
    for (const float h : {46.f, 46.00002f, 45.99998f, 46.0004f}) {
        UiMesh mesh;
        ImageMesh::Sliced(mesh, {0, 0, 120, h}, kUv, {23, 23, 23, 23}, {0.25f, 0.25f, 0.25f, 0.25f},
                          Color::White());
        EXPECT_EQ(mesh.vertices.size(), 6u * 4u) << h;
        EXPECT_NEAR(ImageMesh::Area(mesh), 120 * h, 1e-2f) << h;
    }
}

struct LinearCase {
    const char* name;
    FillMethod method;
    FillOrigin origin;
    RectF kept;  // of kBox at 30 %
};

class LinearFill : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearFill, KeepsTheFilledSideOfEveryQuad) {
    const auto& c = GetParam();
    UiMesh mesh;
    ImageMesh::Sliced(mesh, kBox, kUv, {40, 40, 40, 40}, {0.1f, 0.1f, 0.1f, 0.1f}, Color::White());
    ImageMesh::ClipLinear(mesh, kBox, c.method, c.origin, 0.3f);
    EXPECT_NEAR(ImageMesh::Area(mesh), c.kept.w * c.kept.h, 0.5f);
    for (const auto& v : mesh.vertices) {
        EXPECT_GE(v.x, c.kept.x - 1e-3f);
        EXPECT_LE(v.x, c.kept.x + c.kept.w + 1e-3f);
        EXPECT_GE(v.y, c.kept.y - 1e-3f);
        EXPECT_LE(v.y, c.kept.y + c.kept.h + 1e-3f);
    }
}

const LinearCase kLinear[] = {
    {"HorizontalFromLeft", FillMethod::Horizontal, FillOrigin::Auto, {100, 200, 120, 400}},
    {"HorizontalFromRight", FillMethod::Horizontal, FillOrigin::Right, {380, 200, 120, 400}},
    {"VerticalFromBottom", FillMethod::Vertical, FillOrigin::Auto, {100, 480, 400, 120}},
    {"VerticalFromTop", FillMethod::Vertical, FillOrigin::Top, {100, 200, 400, 120}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinearFill, ::testing::ValuesIn(kLinear),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinearFillUv, CutsTextureCoordinatesWithThePosition) {
    UiMesh mesh;
    ImageMesh::Simple(mesh, kBox, kUv, Color::White());
    ImageMesh::ClipLinear(mesh, kBox, FillMethod::Horizontal, FillOrigin::Left, 0.3f);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(mesh.vertices[1].x, 220);
    EXPECT_NEAR(mesh.vertices[1].u, 0.3f, 1e-6f);
}

}  // namespace

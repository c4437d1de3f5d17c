// The desktop icon: a glowing lane in perspective with a falling tile and the cross-hair, on a
// night-purple rounded square. One shape list gives the scalable SVG and every PNG size, so
// the sizes never disagree. Usage: tb_icongen OUT_DIR (writes tamboro.svg and tamboro-N.png).
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Colour with straight alpha, each part from 0 to 1. Over and WritePng weigh the colour by alpha
// themselves, so a premultiplied value would come out too dark.
struct Rgba {
    float r, g, b, a;
};

// Shapes in a 512 x 512 design space.
constexpr float kCorner = 96.f;
// The corners run clockwise on a y-down plane, and LaneDistance takes its sign from that order;
// reversed, inside would turn positive.
const float kLane[4][2] = {{206, 70}, {306, 70}, {420, 470}, {92, 470}};  // TL TR BR BL
const Rgba kTop{0.12f, 0.05f, 0.30f, 1}, kBottom{0.36f, 0.08f, 0.42f, 1};
// WriteSvg gives the lane fill's 0.85 opacity as its own literal, so a change here has to be made
// there as well.
const Rgba kLaneFill{0.05f, 0.02f, 0.12f, 0.85f}, kEdge{0.30f, 0.95f, 1.0f, 1};
const Rgba kTile{1.0f, 0.36f, 0.62f, 1}, kRing{1.0f, 0.92f, 0.35f, 1};
// Tile position is its top left corner, while the ring below is placed by its centre. kRingR runs
// to the middle of the stroke and kRingW is the full stroke width.
constexpr float kTileX = 232, kTileY = 210, kTileW = 64, kTileH = 40, kTileR = 10;
constexpr float kRingX = 256, kRingY = 392, kRingR = 46, kRingW = 14;

// Signed distance to a rounded rectangle given by centre, half sizes and corner radius, negative
// inside. It measures from the rectangle shrunk by r, then takes r off. For the background at (0,
// 0), both q values are 96, hypot gives 135.8, and 135.8 - 96 = 39.8 lies outside.
float RoundedRectDistance(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

// Signed distance to the convex lane quad (negative inside).
float LaneDistance(float x, float y) {
    // The largest of the four edge distances wins, so a point is inside when it is behind every
    // edge. At (256, 170) the top edge gives (50 * 0 - 100 * 100) / 100 = -100.
    float d = -1e9f;
    for (int i = 0; i < 4; ++i) {
        const float* a = kLane[i];
        const float* b = kLane[(i + 1) % 4];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        const float len = std::hypot(ex, ey);
        // Outward normal of a clockwise quad in y-down space.
        d = std::max(d, ((x - a[0]) * ey - (y - a[1]) * ex) / len);
    }
    return d;
}

void Over(Rgba& dst, Rgba src, float coverage) {
    const float a = std::clamp(src.a * coverage, 0.f, 1.f);
    const float outA = a + dst.a * (1 - a);
    // Both layers are fully transparent here, and the divisions below would be by zero.
    if (outA <= 0) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

// Colour of one point in design space, painted back to front: background, lane, glow, edge line,
// tile, ring, cross. The order must match the elements in WriteSvg.
Rgba Shade(float x, float y) {
    Rgba c{0, 0, 0, 0};
    const float t = y / 512.f;
    const Rgba bg{kTop.r + (kBottom.r - kTop.r) * t, kTop.g + (kBottom.g - kTop.g) * t,
                  kTop.b + (kBottom.b - kTop.b) * t, 1};
    // Returning before the other layers clips everything to the rounded square and leaves the
    // corners with zero alpha.
    if (RoundedRectDistance(x, y, 256, 256, 256, 256, kCorner) > 0) return c;
    Over(c, bg, 1);
    const float lane = LaneDistance(x, y);
    if (lane < 0) Over(c, kLaneFill, 1);
    // Edge glow: a bright line and a soft halo.
    const float edge = std::fabs(lane);
    // The halo fades on both sides of the edge: coverage is 0.45 on the line and about 0.27 at 10
    // units away.
    Over(c, kEdge, std::exp(-edge * edge / 200.f) * 0.45f);
    // Four units each way make the 8 unit stroke of the SVG.
    if (edge < 4.f) Over(c, kEdge, 1);
    if (RoundedRectDistance(x, y, kTileX + kTileW / 2, kTileY + kTileH / 2, kTileW / 2, kTileH / 2, kTileR) < 0)
        Over(c, kTile, 1);
    // Distance from the middle of the stroke, so the test below paints radii between 39 and 53.
    const float ring = std::fabs(std::hypot(x - kRingX, y - kRingY) - kRingR);
    if (ring < kRingW / 2) Over(c, kRing, 1);
    // Two bars, 40 long and 8 wide, crossing at the ring's centre.
    if ((std::fabs(x - kRingX) < 4 && std::fabs(y - kRingY) < 20) ||
        (std::fabs(y - kRingY) < 4 && std::fabs(x - kRingX) < 20))
        Over(c, kRing, 1);
    return c;
}

// Renders the shapes at size x size pixels, averaging 16 samples per pixel for smooth edges.
// Returns false when libpng cannot write the file.
bool WritePng(const std::string& file, int size) {
    constexpr int kSamples = 4;  // per axis
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const float scale = 512.f / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid in the pixel, at 0.125, 0.375,
                    // 0.625 and 0.875, then scale to design units.
                    const Rgba c = Shade((x + (sx + 0.5f) / kSamples) * scale, (y + (sy + 0.5f) / kSamples) * scale);
                    // Colour is summed weighted by alpha, so the black of transparent samples does
                    // not darken the rim. With 8 of 16 samples inside, the colour stays whole and
                    // alpha becomes 128.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(a > 0 ? std::lround(255 * r / a) : 0);
            p[1] = static_cast<uint8_t>(a > 0 ? std::lround(255 * g / a) : 0);
            p[2] = static_cast<uint8_t>(a > 0 ? std::lround(255 * b / a) : 0);
            p[3] = static_cast<uint8_t>(std::lround(255 * a / (kSamples * kSamples)));
        }
    png_image image;
    // libpng's simplified API wants a zeroed struct with the version set before the write call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed, as px is.
    return png_image_write_to_file(&image, file.c_str(), 0, px.data(), 0, nullptr) != 0;
}

// Gives #rrggbb and drops alpha, so callers write opacity separately. kTop becomes #1e0c4c. The
// buffer holds exactly seven characters and the terminator, which needs parts no greater than 1.
std::string Hex(Rgba c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(c.r * 255), static_cast<int>(c.g * 255),
                  static_cast<int>(c.b * 255));
    return buf;
}

bool WriteSvg(const std::string& file) {
    std::ofstream o(file);
    char lane[160];
    std::snprintf(lane, sizeof lane, "%g,%g %g,%g %g,%g %g,%g", kLane[0][0], kLane[0][1], kLane[1][0], kLane[1][1],
                  kLane[2][0], kLane[2][1], kLane[3][0], kLane[3][1]);
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"512\" viewBox=\"0 0 512 512\">\n"
      << "  <defs>\n"
      << "    <linearGradient id=\"bg\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
      << "      <stop offset=\"0\" stop-color=\"" << Hex(kTop) << "\"/>\n"
      << "      <stop offset=\"1\" stop-color=\"" << Hex(kBottom) << "\"/>\n"
      << "    </linearGradient>\n"
      << "    <filter id=\"glow\" x=\"-20%\" y=\"-20%\" width=\"140%\" height=\"140%\">\n"
      << "      <feGaussianBlur stdDeviation=\"7\"/>\n"
      << "    </filter>\n"
      << "  </defs>\n"
      << "  <rect width=\"512\" height=\"512\" rx=\"" << kCorner << "\" fill=\"url(#bg)\"/>\n"
      << "  <polygon points=\"" << lane << "\" fill=\"" << Hex(kLaneFill) << "\" fill-opacity=\"0.85\"/>\n"
      << "  <polygon points=\"" << lane << "\" fill=\"none\" stroke=\"" << Hex(kEdge)
      << "\" stroke-width=\"14\" stroke-opacity=\"0.45\" filter=\"url(#glow)\"/>\n"
      << "  <polygon points=\"" << lane << "\" fill=\"none\" stroke=\"" << Hex(kEdge) << "\" stroke-width=\"8\"/>\n"
      << "  <rect x=\"" << kTileX << "\" y=\"" << kTileY << "\" width=\"" << kTileW << "\" height=\"" << kTileH
      << "\" rx=\"" << kTileR << "\" fill=\"" << Hex(kTile) << "\"/>\n"
      << "  <circle cx=\"" << kRingX << "\" cy=\"" << kRingY << "\" r=\"" << kRingR << "\" fill=\"none\" stroke=\""
      << Hex(kRing) << "\" stroke-width=\"" << kRingW << "\"/>\n"
      << "  <path d=\"M" << kRingX - 20 << " " << kRingY << "h40M" << kRingX << " " << kRingY - 20
      << "v40\" stroke=\"" << Hex(kRing) << "\" stroke-width=\"8\"/>\n"
      << "</svg>\n";
    // A stream that failed to open ignores the writes above and still reports false here.
    return static_cast<bool>(o);
}

}  // namespace

// Returns 2 for wrong usage and 1 at the first file that fails; files written before it stay.
// OUT_DIR must already exist, since nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tb_icongen OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    if (!WriteSvg(dir + "/tamboro.svg")) return 1;
    for (int size : {48, 64, 128, 256, 512})
        if (!WritePng(dir + "/tamboro-" + std::to_string(size) + ".png", size)) {
            std::fprintf(stderr, "tb_icongen: cannot write the %d px icon\n", size);
            return 1;
        }
    return 0;
}

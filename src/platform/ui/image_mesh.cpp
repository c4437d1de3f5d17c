/*
 * Builds and cuts the triangle lists that images are drawn from, in output pixels with y down.
 * Simple, Sliced and Radial append to the mesh they are given and offset their indices by the
 * vertices already there, so a caller wanting a fresh mesh clears it first. ClipLinear instead
 * replaces the mesh, and it depends on the four-vertex quads that AddQuad writes, so it cannot
 * take Radial's fan, whose triangles share a centre vertex.
 */
#include "platform/ui/image_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Engine {

// Both triangles share the diagonal from top-left to bottom-right. With four vertices already
// present, the new quad's indices are 4, 5, 6 and 4, 6, 7.
void UiMesh::AddQuad(const RectF& d, const RectF& uv, Color c) {
    const int base = static_cast<int>(vertices.size());
    vertices.push_back({d.x, d.y, c, uv.x, uv.y});
    vertices.push_back({d.x + d.w, d.y, c, uv.x + uv.w, uv.y});
    vertices.push_back({d.x + d.w, d.y + d.h, c, uv.x + uv.w, uv.y + uv.h});
    vertices.push_back({d.x, d.y + d.h, c, uv.x, uv.y + uv.h});
    for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
}

namespace ImageMesh {
namespace {
// Pixels: far below anything a pixel's centre can tell apart.
constexpr float kSliver = 1.f / 64.f;

// Interpolates texture coordinates and colour along with the position, so cutting an edge leaves
// the picture in place instead of squeezing it.
Vertex2D Mix(const Vertex2D& a, const Vertex2D& b, float t) {
    return {Mathf::Lerp(a.x, b.x, t), Mathf::Lerp(a.y, b.y, t), Color::Lerp(a.color, b.color, t),
            Mathf::Lerp(a.u, b.u, t), Mathf::Lerp(a.v, b.v, t)};
}

Vertex2D At(const RectF& dst, const RectF& uv, float nx, float ny, Color c) {
    return {dst.x + dst.w * nx, dst.y + dst.h * ny, c, uv.x + uv.w * nx, uv.y + uv.h * ny};
}

// fmod keeps the sign of its input, hence the correction: -45 stays -45 and then becomes 315.
float Wrap360(float a) {
    a = std::fmod(a, 360.f);
    return a < 0 ? a + 360.f : a;
}

// Angle of the middle of the origin's edge, in degrees clockwise from up. Auto and Top both take
// the default, 0.
float StartAngle(FillOrigin o) {
    switch (o) {
        case FillOrigin::Right:
            return 90.f;
        case FillOrigin::Bottom:
            return 180.f;
        case FillOrigin::Left:
            return 270.f;
        default:
            return 0.f;
    }
}

// The point of the normalised square's edge in a direction (degrees clockwise from up, y down).
Vector2 EdgePoint(float degrees) {
    const float r = degrees * kDeg2Rad;
    const float dx = std::sin(r), dy = -std::cos(r);
    // Stretches the direction until its larger component reaches 0.5, which is the square's edge.
    // At 45° both components are about 0.707, giving the corner (1, 0); at 30° the point is about
    // (0.79, 0). The larger component is never below about 0.707, so the division is sound.
    const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + dx * t, 0.5f + dy * t};
}

}  // namespace

void Simple(UiMesh& mesh, const RectF& dst, const RectF& uv, Color c) {
    mesh.AddQuad(dst, uv, c);
}

void Sliced(UiMesh& mesh, const RectF& dst, const RectF& uv, Border px, const Border& bu, Color c) {
    // Borders too wide for the rectangle shrink in proportion: 30 + 30 in a width of 40 become 20
    // + 20. Each axis is handled separately, and the texture coordinates stay as they were, so the
    // whole border is still shown, only squeezed.
    if (px.left + px.right > dst.w && px.left + px.right > 0) {
        const float k = dst.w / (px.left + px.right);
        px.left *= k;
        px.right *= k;
    }
    if (px.top + px.bottom > dst.h && px.top + px.bottom > 0) {
        const float k = dst.h / (px.top + px.bottom);
        px.top *= k;
        px.bottom *= k;
    }
    float xs[4] = {dst.x, dst.x + px.left, dst.x + dst.w - px.right, dst.x + dst.w};
    float ys[4] = {dst.y, dst.y + px.top, dst.y + dst.h - px.bottom, dst.y + dst.h};
    // A middle narrower than a sliver (a pill's, whose borders fill it) is rounding either way:
    // the sides meet in its middle, so a scale that moves by a hair does not add or drop it.
    for (float* e : {xs, ys})
        if (e[0] <= e[3] && e[2] - e[1] < kSliver)
            e[1] = e[2] = std::min(std::max((e[1] + e[2]) * 0.5f, e[0]), e[3]);
    const float us[4] = {uv.x, uv.x + bu.left, uv.x + uv.w - bu.right, uv.x + uv.w};
    const float vs[4] = {uv.y, uv.y + bu.top, uv.y + uv.h - bu.bottom, uv.y + uv.h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            // Zero-width borders and a collapsed middle leave empty cells, which are skipped. The
            // mesh may therefore gain fewer than nine quads, and a quad's index does not tell
            // which cell it is.
            if (w <= 0 || h <= 0) continue;
            mesh.AddQuad({xs[i], ys[j], w, h}, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, c);
        }
}

void ClipLinear(UiMesh& mesh, const RectF& dst, FillMethod method, FillOrigin origin, float amount) {
    amount = Mathf::Clamp01(amount);
    const bool horizontal = method == FillMethod::Horizontal;
    if (origin == FillOrigin::Auto) origin = horizontal ? FillOrigin::Left : FillOrigin::Bottom;
    // On screen y grows downwards, so a fill from the bottom keeps what lies below a line.
    float limit;
    bool keepBelow;  // keep coordinates <= limit
    // With dst.x 10, dst.w 200 and amount 0.25, a fill from the left keeps x up to 60 and one from
    // the right keeps x from 160. An origin that does not belong to the axis acts like Left or
    // Bottom.
    if (horizontal) {
        keepBelow = origin != FillOrigin::Right;
        limit = keepBelow ? dst.x + dst.w * amount : dst.x + dst.w * (1.f - amount);
    } else {
        keepBelow = origin == FillOrigin::Top;
        limit = keepBelow ? dst.y + dst.h * amount : dst.y + dst.h * (1.f - amount);
    }
    // Swapped with the mesh at the end: both keep their buffers, so clipping allocates nothing.
    static thread_local UiMesh out;
    // After the swap at the end of the previous call this buffer holds that call's input mesh, so
    // it must be emptied first.
    out.Clear();
    const size_t quads = mesh.vertices.size() / 4;
    for (size_t q = 0; q < quads; ++q) {
        Vertex2D v[4];
        std::copy_n(mesh.vertices.begin() + static_cast<std::ptrdiff_t>(q * 4), 4, v);
        // Quad corners: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
        const float lo = horizontal ? v[0].x : v[0].y;
        const float hi = horizontal ? v[2].x : v[2].y;
        if (keepBelow ? lo >= limit : hi <= limit) continue;
        if (keepBelow ? hi > limit : lo < limit) {
            // Here limit lies strictly between lo and hi, so the divisor is positive and t is
            // between 0 and 1. A quad from 40 to 80 cut at 60 gives t = 0.5. Only the two corners
            // on the removed side move, which preserves the corner order for later users of the
            // mesh.
            const float t = (limit - lo) / (hi - lo);
            if (horizontal) {
                if (keepBelow) {
                    v[1] = Mix(v[0], v[1], t);
                    v[2] = Mix(v[3], v[2], t);
                } else {
                    v[0] = Mix(v[0], v[1], t);
                    v[3] = Mix(v[3], v[2], t);
                }
            } else {
                if (keepBelow) {
                    v[3] = Mix(v[0], v[3], t);
                    v[2] = Mix(v[1], v[2], t);
                } else {
                    v[0] = Mix(v[0], v[3], t);
                    v[1] = Mix(v[1], v[2], t);
                }
            }
        }
        const int base = static_cast<int>(out.vertices.size());
        out.vertices.insert(out.vertices.end(), v, v + 4);
        for (int i : {0, 1, 2, 0, 2, 3}) out.indices.push_back(base + i);
    }
    std::swap(mesh, out);
}

void Radial(UiMesh& mesh, const RectF& dst, const RectF& uv, float amount, FillOrigin origin, bool clockwise,
            Color c) {
    amount = Mathf::Clamp01(amount);
    if (amount <= 0.f) return;
    if (amount >= 1.f) {
        mesh.AddQuad(dst, uv, c);
        return;
    }
    const float start = StartAngle(origin);
    const float sweep = amount * 360.f;
    // relative turns a clock angle into degrees swept from the start, and absolute goes back.
    // Starting at the right (90°), the lower-right corner at 135° is 45° into a clockwise sweep
    // but 315° into the opposite one.
    auto relative = [&](float absolute) { return Wrap360(clockwise ? absolute - start : start - absolute); };
    auto absolute = [&](float rel) { return clockwise ? start + rel : start - rel; };

    struct Corner {
        Vector2 p;
        float rel;
    };
    // Corner directions clockwise from up: upper-right 45°, lower-right 135°, and so on.
    std::vector<Corner> corners = {{{1, 0}, relative(45.f)},
                                   {{1, 1}, relative(135.f)},
                                   {{0, 1}, relative(225.f)},
                                   {{0, 0}, relative(315.f)}};
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.rel < b.rel; });

    // The rim runs from the start point through the corners already passed to the end point. A
    // quarter turn clockwise from the top gives (0.5, 0), (1, 0) and (1, 0.5), hence two
    // triangles. The strict comparisons leave out a corner that coincides with either end, which
    // would add an empty triangle.
    std::vector<Vector2> rim;
    rim.push_back(EdgePoint(absolute(0.f)));
    for (const auto& k : corners)
        if (k.rel > 0.f && k.rel < sweep) rim.push_back(k.p);
    rim.push_back(EdgePoint(absolute(sweep)));

    const int base = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back(At(dst, uv, 0.5f, 0.5f, c));
    for (const auto& p : rim) mesh.vertices.push_back(At(dst, uv, p.x, p.y, c));
    for (int i = 0; i + 1 < static_cast<int>(rim.size()); ++i) {
        mesh.indices.push_back(base);
        mesh.indices.push_back(base + 1 + i);
        mesh.indices.push_back(base + 2 + i);
    }
}

// Takes half the absolute cross product per triangle, so winding does not matter; overlapping
// triangles count separately. A 10×4 quad gives 20 + 20 = 40.
float Area(const UiMesh& mesh) {
    float total = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const auto& a = mesh.vertices[static_cast<size_t>(mesh.indices[i])];
        const auto& b = mesh.vertices[static_cast<size_t>(mesh.indices[i + 1])];
        const auto& c = mesh.vertices[static_cast<size_t>(mesh.indices[i + 2])];
        total += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return total;
}

}  // namespace ImageMesh
}  // namespace Engine

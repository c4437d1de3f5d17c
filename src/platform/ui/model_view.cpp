/*
 * Projects a set of solid boxes into a UI rectangle on the CPU and hands the backend flat,
 * untextured 2D triangles. Draw measures the whole model first, then turns and projects each box,
 * keeps and lights the faces towards the eye, sorts them by depth and writes them as quads.
 * Overlap is settled by that order alone. The faces buffer is kept between draws to reuse its
 * memory.
 */
#include "platform/ui/model_view.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/render/draw_backend.h"

namespace Engine {

namespace {

// Corner i of a unit box: bit 0 x, bit 1 y, bit 2 z (0 = -0.5, 1 = +0.5).
Vector3 Corner(int i) {
    return {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
}

// The corners go around the face, each differing from the next in one bit, so 0, 1, 2 and 0, 2, 3
// split it into two triangles. In the first entry all four have bit 0 set, which puts them on the
// +x side.
struct FaceDef {
    int corners[4];
    Vector3 normal;
};
constexpr FaceDef kFaces[6] = {
    {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 4, 6, 2}, {-1, 0, 0}}, {{2, 6, 7, 3}, {0, 1, 0}},
    {{0, 1, 5, 4}, {0, -1, 0}}, {{4, 5, 7, 6}, {0, 0, 1}},  {{0, 2, 3, 1}, {0, 0, -1}},
};

Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// A material glowing at least this much is a light of its own; less is a sheen of the paint.
constexpr float kLightGlow = 0.5f;

Color Shade(Color c, float light) {
    return {std::min(1.f, c.r * light), std::min(1.f, c.g * light), std::min(1.f, c.b * light), c.a};
}

}  // namespace

void ModelView::Draw(UiDrawContext& ctx, const RectPlacement& placement) {
    // Reset before the early returns, so a draw that shows nothing reports zero faces.
    lastFaces = 0;
    if (boxes.empty()) return;
    const RectF dst = ctx.ToDraw(placement.ScreenRect());
    if (dst.w <= 0 || dst.h <= 0) return;

    SceneObject* spinner = turntable ? turntable.Get() : &gameObject();
    // The right-hand rotation applies first: the model spins, then the result is tilted about the
    // view's x axis, whichever way it has turned.
    const Quaternion view = Quaternion::AngleAxis(tilt, {1, 0, 0}) * spinner->transform().localRotation;

    // The model's middle and reach, so that it is centred and scaled to the rectangle.
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    // Bounds are taken before the view rotation, so the scale and centre hold still while the
    // model spins.
    for (const ModelBox& b : boxes)
        for (int i = 0; i < 8; ++i) {
            const Vector3 p = b.position + b.rotation * Vector3::Scale(Corner(i), b.size);
            lo = Min(lo, p);
            hi = Max(hi, p);
        }
    const Vector3 middle = (lo + hi) * 0.5f;
    const float reach = std::max(1e-4f, (hi - lo).Length() * 0.5f);
    // Pixels per model unit: a 300×200 rectangle with fill 0.9 and reach 3 gives 100 × 0.9 / 3 =
    // 30.
    const float scale = std::min(dst.w, dst.h) * 0.5f * fill / reach;
    // No corner is farther than reach from the middle, so distance + p.z stays at four reaches or
    // more and the perspective factor between about 0.83 and 1.25.
    const float distance = reach * 5.f;
    const Vector2 centre{dst.x + dst.w * 0.5f, dst.y + dst.h * 0.5f};
    // Lit from the upper left and in front.
    const Vector3 light = Vector3{-0.45f, 0.75f, -0.5f}.Normalized();
    const Color tintColor = FinalColor(ctx);

    faces.clear();
    for (const ModelBox& b : boxes) {
        const Quaternion turn = view * b.rotation;
        Vector3 viewCorner[8];
        Vector2 screen[8];
        for (int i = 0; i < 8; ++i) {
            const Vector3 local = Vector3::Scale(Corner(i), b.size);
            const Vector3 p = view * (b.position + b.rotation * local - middle);
            viewCorner[i] = p;
            const float k = distance / (distance + p.z);
            screen[i] = {centre.x + p.x * scale * k, centre.y - p.y * scale * k};
        }
        for (const FaceDef& f : kFaces) {
            const Vector3 n = turn * f.normal;
            // The eye looks along +z: only faces turned towards it show.
            if (n.z >= -1e-3f) continue;
            Face face;
            face.depth = 0.f;
            // A face turned away from the light keeps 0.6 of its colour and one facing it squarely
            // gets 1.35, which Shade caps per channel. Glowing boxes take 1.25 at any angle.
            const float lit = b.glow >= kLightGlow ? 1.25f : 0.6f + 0.75f * std::max(0.f, Vector3::Dot(n, light));
            for (int c = 0; c < 4; ++c) {
                const int corner = f.corners[c];
                face.corners[c] = screen[corner];
                // A sum serves as well as an average for sorting, since each face adds four
                // corners.
                face.depth += viewCorner[corner].z;
                // Bit 1 is the box's own y, so the gradient turns with the box.
                const float t = (corner & 2) ? 1.f : 0.f;
                Color col = Color::Lerp(b.bottom, b.top, t);
                col = {col.r * tintColor.r, col.g * tintColor.g, col.b * tintColor.b, col.a * tintColor.a};
                face.colors[c] = Shade(col, lit);
            }
            faces.push_back(face);
        }
    }
    // Painter's order: the farthest face first.
    std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth > b.depth; });
    UiMesh& mesh = ctx.mesh;
    mesh.Clear();
    for (const Face& f : faces) {
        const int base = static_cast<int>(mesh.vertices.size());
        for (int c = 0; c < 4; ++c)
            mesh.vertices.push_back({f.corners[c].x, f.corners[c].y, f.colors[c], 0.f, 0.f});
        for (int idx : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(base + idx);
    }
    lastFaces = static_cast<int>(faces.size());
    if (!mesh.vertices.empty()) ctx.backend.DrawGeometry(nullptr, mesh.vertices, mesh.indices, blendMode);
}

}  // namespace Engine

#include "platform/render/box_renderer.h"

#include <algorithm>
#include <array>

#include "platform/render/render_context.h"

namespace Engine {
namespace {

// Corner i has x, y, z at the + side where bits 0, 1, 2 are set.
constexpr int kFaces[6][4] = {
    {4, 5, 7, 6},  // top
    {0, 1, 5, 4},  // front (-y, towards the player)
    {2, 6, 7, 3},  // back
    {0, 4, 6, 2},  // left
    {1, 3, 7, 5},  // right
    {0, 2, 3, 1},  // bottom
};
constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

bool FaceHas(int f, int corner) {
    for (int c : kFaces[f])
        if (c == corner) return true;
    return false;
}

// Light from above, a little from the player's side and the left: tops bright, fronts mid,
// sides darker, like the key light of the play field.
const Vector3 kLight = Vector3{-0.3f, -0.55f, 1.f}.Normalized();

Color Scale(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
Color Brighten(Color c, float k) {
    return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a};
}

}  // namespace

Vector3 BoxRenderer::SortPoint() const {
    return transform().TransformPoint(center);
}

void BoxRenderer::Draw(RenderContext& ctx) {
    if (!ctx.HasCamera()) return;
    const Material& m = ActiveMaterial();
    const Transform& t = transform();
    const Vector3 h = size * 0.5f;
    std::array<Vector3, 8> p;
    for (int i = 0; i < 8; ++i)
        p[i] = t.TransformPoint(center +
                                Vector3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    const Vector3 eye = ctx.View().eye;

    const Color bottom = Shade(m.color), top = Shade(m.color2);
    const float glow = m.glow;
    const BlendMode blend = m.blend;

    // A halo behind the box: light spilling onto whatever is around it.
    if (glow > 0.f && haloGlow > 0.f) {
        const Vector3 mid = SortPoint();
        const float extent =
            std::max({(p[1] - p[0]).Length(), (p[4] - p[0]).Length(), (p[2] - p[0]).Length() * 0.5f});
        const float k = std::min(glow, 1.5f) * haloGlow;
        const Color hc = Scale(Color::Lerp(bottom, top, 0.5f), 0.55f * k);
        ctx.DrawGlow(mid, {extent * (1.4f + 0.9f * k), extent * (1.0f + 0.7f * k)}, hc.WithAlpha(1.f));
    }

    bool visible[6];
    const Texture* image = m.Image();
    for (int f = 0; f < 6; ++f) {
        const int* c = kFaces[f];
        const Vector3 n = Vector3::Cross(p[c[1]] - p[c[0]], p[c[2]] - p[c[1]]);
        visible[f] = Vector3::Dot(n, p[c[0]] - eye) < 0.f;
        if (!visible[f]) continue;
        // A material glowing at full strength gives off its own light: every face shows its
        // colour whole, the way a neon strip does.
        const float light =
            glow >= 1.f ? 1.f : 0.34f + 0.66f * std::max(0.f, Vector3::Dot(n.Normalized(), kLight));
        static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {1, 1, 0, 0};
        WorldVertex v[4];
        for (int i = 0; i < 4; ++i) {
            const Color base = (c[i] & 4) ? top : bottom;
            v[i] = {p[c[i]], Scale(base, light), kU[i], kV[i]};
        }
        ctx.DrawPolygon(v, image, blend);
    }

    if (glow > 0.f && edgeGlow > 0.f) {
        const float k = std::min(glow, 2.f) * edgeGlow;
        const float scale = std::max({t.lossyScale().x, t.lossyScale().y, t.lossyScale().z});
        const float width =
            (0.012f + 0.01f * k) * std::min(1.f, std::max(0.25f, std::min(size.x, size.z) * scale * 2.5f));
        const Color edgeBottom = Scale(Brighten(bottom, 0.45f), 0.9f * k);
        const Color edgeTop = Scale(Brighten(top, 0.6f), k);
        for (const auto& e : kEdges) {
            bool shown = false;
            for (int f = 0; f < 6 && !shown; ++f) shown = visible[f] && FaceHas(f, e[0]) && FaceHas(f, e[1]);
            if (!shown) continue;
            const Color ca = (e[0] & 4) ? edgeTop : edgeBottom, cb = (e[1] & 4) ? edgeTop : edgeBottom;
            ctx.DrawLine(p[e[0]], p[e[1]], width, width, ca, cb, BlendMode::Additive);
        }
    }
}

}  // namespace Engine

/*
 * Draws a flat, vertically shaded rectangle, either as a polygon in the world or straight onto the
 * screen; both routes share the corner order bottom-left, bottom-right, top-right, top-left.
 */
#include "platform/render/quad_renderer.h"

#include "platform/render/render_context.h"

namespace Engine {

void QuadRenderer::Draw(RenderContext& ctx) {
    const Material& m = ActiveMaterial();
    const Transform& t = transform();
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    const Vector3 local[4] = {{-hx, -hy, 0}, {hx, -hy, 0}, {hx, hy, 0}, {-hx, hy, 0}};
    const float u0 = uvRect[0], v0 = uvRect[1], u1 = uvRect[2], v1 = uvRect[3];
    // The v values run against y, so the top of the picture lands on the top edge.
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v1, v1, v0, v0};
    const Color bottom = Shade(m.color), top = Shade(m.color2);
    const Color cs[4] = {bottom, bottom, top, top};
    if (space == RenderSpace::World) {
        if (!ctx.HasCamera()) return;
        WorldVertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {t.TransformPoint(local[i]), cs[i], us[i], vs[i]};
        ctx.DrawPolygon(v, m.Image(), m.blend);
        return;
    }
    Vertex2D v[4];
    for (int i = 0; i < 4; ++i) {
        const Vector3 w = t.TransformPoint(local[i]);
        // Only x and y count here; the transformed z is dropped because the canvas is flat.
        const Vector2 s = ctx.ReferenceToScreen({w.x, w.y});
        v[i] = {s.x, s.y, cs[i], us[i], vs[i]};
    }
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    ctx.DrawScreen(m.Image(), m.blend, v, kIdx);
}

}  // namespace Engine

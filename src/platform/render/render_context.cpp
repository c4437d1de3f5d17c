/*
 * Projects world shapes to output pixels, colours them with fog and adds them to one shared batch.
 * The world calls convert points to view space, reject or clip what lies before the near plane,
 * project, and fog by view depth; with no camera they return at once. Screen calls skip all that
 * and take pixels as given. Large glows and steep soft bands can go straight to the backend, and
 * the batch is flushed first so that drawing order holds.
 */
#include "platform/render/render_context.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/render/texture.h"

namespace Engine {

RenderContext::RenderContext(DrawBackend& backend, GeometryBatch& batch, const Camera* camera)
    : backend(backend), batch(batch), camera(camera) {
    referenceScale = backend.Height() / ReferenceHeight;
    if (camera) {
        view = camera->View(backend.Width(), backend.Height());
        fogOn = camera->fogEnd > camera->fogStart;
        fogStart = camera->fogStart;
        // An empty or reversed range turns fog off, and the 0 avoids a division by zero. With fog
        // from 10 to 30 this is 0.05, so a depth of 20 gives half fog.
        fogInvRange = fogOn ? 1.f / (camera->fogEnd - camera->fogStart) : 0.f;
        fogColor = camera->fogColor;
    }
}

// The scale comes from the height alone, so a wider output shows more at the sides. On 540 x 960
// the scale is 0.5, and the reference point (100, 200) lands at (320, 380).
Vector2 RenderContext::ReferenceToScreen(Vector2 p) const {
    return {backend.Width() * 0.5f + p.x * referenceScale, backend.Height() * 0.5f - p.y * referenceScale};
}

Color RenderContext::Fog(Color c, float depth, BlendMode blend) const {
    if (!fogOn) return c;
    const float f = Mathf::Clamp01((depth - fogStart) * fogInvRange);
    if (f <= 0.f) return c;
    // Light fades out; surfaces take on the colour of the haze.
    if (blend == BlendMode::Additive) return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a};
    return {c.r + (fogColor.r - c.r) * f, c.g + (fogColor.g - c.g) * f, c.b + (fogColor.b - c.b) * f, c.a};
}

void RenderContext::DrawPolygon(std::span<const WorldVertex> polygon, const Texture* texture,
                                BlendMode blend) {
    if (!camera || polygon.size() < 3 || polygon.size() > MaxPolygonVertices) return;
    struct ViewVertex {
        Vector3 p;
        Color c;
        float u, v;
    };
    std::array<ViewVertex, MaxPolygonVertices> in;
    // Clipping a convex polygon against one plane adds at most one corner, so four spare places
    // are ample.
    std::array<ViewVertex, MaxPolygonVertices + 4> out;
    const size_t n = polygon.size();
    bool anyBehind = false, anyInFront = false;
    for (size_t i = 0; i < n; ++i) {
        in[i] = {view.ToView(polygon[i].position), polygon[i].color, polygon[i].u, polygon[i].v};
        (in[i].p.z < view.nearClip ? anyBehind : anyInFront) = true;
    }
    if (!anyInFront) return;
    size_t m = 0;
    if (!anyBehind) {
        for (size_t i = 0; i < n; ++i) out[m++] = in[i];
    } else {
        // Sutherland-Hodgman against the near plane.
        for (size_t i = 0; i < n; ++i) {
            const ViewVertex& a = in[i];
            const ViewVertex& b = in[(i + 1) % n];
            const bool aIn = a.p.z >= view.nearClip, bIn = b.p.z >= view.nearClip;
            if (aIn) out[m++] = a;
            if (aIn != bIn && m < out.size()) {
                // The ends lie on opposite sides of the plane, so the divisor is not zero. With a
                // at depth -1, b at 3 and the plane at 1, t is 2 / 4 = 0.5.
                const float t = (view.nearClip - a.p.z) / (b.p.z - a.p.z);
                out[m++] = {Vector3::Lerp(a.p, b.p, t), Color::Lerp(a.c, b.c, t), a.u + (b.u - a.u) * t,
                            a.v + (b.v - a.v) * t};
            }
        }
        if (m < 3) return;
    }
    std::array<Vertex2D, MaxPolygonVertices + 4> screen;
    for (size_t i = 0; i < m; ++i) {
        const Vector2 s = view.Project(out[i].p);
        screen[i] = {s.x, s.y, Fog(out[i].c, out[i].p.z, blend), out[i].u, out[i].v};
    }
    batch.AddFan(texture, blend, std::span<const Vertex2D>(screen.data(), m));
}

void RenderContext::DrawBillboard(Vector3 center, Vector2 size, float angleDegrees, Color color,
                                  const Texture* texture, BlendMode blend) {
    if (!camera) return;
    const Vector3 c = view.ToView(center);
    // Only the centre is tested: the rectangle faces the camera, so its corners share this depth,
    // and one scale and one fog colour serve them all.
    if (c.z < view.nearClip) return;
    const Vector2 s = view.Project(c);
    // Pixels per world unit at this depth: with focal 1000 and depth 10 it is 100, so a size of 2
    // spans 200 pixels.
    const float k = view.focal / c.z;
    const float hw = size.x * 0.5f * k, hh = size.y * 0.5f * k;
    // Both halves must be tiny, so a long thin streak is still drawn.
    if (hw < 0.05f && hh < 0.05f) return;
    const Color col = Fog(color, c.z, blend);
    const float a = angleDegrees * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
    // Screen y points down, so a positive angle turns clockwise on screen.
    auto corner = [&](float x, float y, float u, float v) {
        return Vertex2D{s.x + x * ca - y * sa, s.y + x * sa + y * ca, col, u, v};
    };
    const Vertex2D q[4] = {corner(-hw, -hh, 0, 0), corner(hw, -hh, 1, 0), corner(hw, hh, 1, 1),
                           corner(-hw, hh, 0, 1)};
    batch.AddFan(texture, blend, q);
}

void RenderContext::DrawScreenGlow(Vector2 c, Vector2 radii, Color color, BlendMode blend) {
    const float r = std::max(radii.x, radii.y);
    if (r < 0.5f) return;
    // A large glow is many thin triangles; a backend that draws its falloff itself is handed
    // the glow (small ones stay in the batch: a few triangles).
    if (r >= kOwnGlowRadius && backend.DrawsGlows()) {
        // Shapes still waiting in the batch must reach the backend before this direct call, or
        // they would land on top of the glow.
        batch.Flush();
        backend.DrawGlow(c, radii, color, blend);
        return;
    }
    const GlowMesh mesh(c, radii, color, blend);
    batch.Add(nullptr, blend, std::span<const Vertex2D>(mesh.vertices.data(), static_cast<size_t>(mesh.vertexCount)),
              std::span<const int>(mesh.indices.data(), static_cast<size_t>(mesh.indexCount)));
}

void RenderContext::DrawGlow(Vector3 center, Vector2 size, Color color, BlendMode blend) {
    if (!camera) return;
    const Vector3 c = view.ToView(center);
    if (c.z < view.nearClip) return;
    const float k = view.focal / c.z;
    // The size is a full width and height, hence the halves. Fog is applied here because
    // DrawScreenGlow has no depth to work from.
    DrawScreenGlow(view.Project(c), {size.x * 0.5f * k, size.y * 0.5f * k}, Fog(color, c.z, blend), blend);
}

void RenderContext::DrawLine(Vector3 a, Vector3 b, float widthA, float widthB, Color colorA, Color colorB,
                             BlendMode blend, bool soft) {
    if (!camera) return;
    Vector3 va = view.ToView(a), vb = view.ToView(b);
    const float nz = view.nearClip;
    if (va.z < nz && vb.z < nz) return;
    if (va.z < nz || vb.z < nz) {
        // Exactly one end is behind the plane here, so the divisor is not zero and the formula
        // serves either end. From depth 0 to 4 with the plane at 1, t is 0.25, and widths 0.2 to
        // 0.4 give 0.25 at the cut.
        const float t = (nz - va.z) / (vb.z - va.z);
        const Vector3 p = Vector3::Lerp(va, vb, t);
        const Color c = Color::Lerp(colorA, colorB, t);
        const float w = widthA + (widthB - widthA) * t;
        if (va.z < nz) {
            va = p;
            colorA = c;
            widthA = w;
        } else {
            vb = p;
            colorB = c;
            widthB = w;
        }
    }
    const Vector2 pa = view.Project(va), pb = view.Project(vb);
    Vector2 d = pb - pa;
    const float len = d.Length();
    // Guards the division by len below; a line seen end-on has no direction to widen across.
    if (len < 1e-4f) return;
    // Never thinner than a pixel, or far lines flicker in and out.
    const float ha = std::max(0.5f, widthA * 0.5f * view.focal / va.z);
    const float hb = std::max(0.5f, widthB * 0.5f * view.focal / vb.z);
    const Color ca = Fog(colorA, va.z, blend), cb = Fog(colorB, vb.z, blend);
    if (soft) {
        // A soft band is four strips of thin triangles: a band running down the picture cuts
        // each row into several short spans, whose set-up costs more than their pixels. A
        // backend that draws the profile itself, one span a row, is handed those that are tall
        // enough; bands running across (and small ones) stay in the batch, their spans long.
        if (backend.DrawsBands() && std::fabs(d.y) > std::fabs(d.x) &&
            std::fabs(d.y) + 2.f * std::max(ha, hb) >= kOwnBandPixels) {
            batch.Flush();
            backend.DrawBand(pa, pb, ha, hb, ca, cb, blend);
            return;
        }
        const BandMesh mesh(pa, pb, ha, hb, ca, cb, blend);
        if (mesh.vertexCount > 0) batch.Add(nullptr, blend, mesh.vertices, BandMesh::kIndices);
        return;
    }
    d = d / len;
    // With d at unit length, n is a unit vector across the line, so the half widths in pixels
    // apply to it directly.
    const Vector2 n{-d.y, d.x};
    const Vertex2D q[4] = {{pa.x + n.x * ha, pa.y + n.y * ha, ca, 0, 0},
                           {pb.x + n.x * hb, pb.y + n.y * hb, cb, 0, 0},
                           {pb.x - n.x * hb, pb.y - n.y * hb, cb, 0, 0},
                           {pa.x - n.x * ha, pa.y - n.y * ha, ca, 0, 0}};
    batch.AddFan(nullptr, blend, q);
}

void RenderContext::DrawScreen(const Texture* texture, BlendMode blend, std::span<const Vertex2D> vertices,
                               std::span<const int> indices) {
    // Needs no camera and adds no fog.
    batch.Add(texture, blend, vertices, indices);
}

}  // namespace Engine

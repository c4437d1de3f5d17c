/*
 * Holds the current backend and builds the triangle meshes for soft glows and bands of light. The
 * default DrawGlow and DrawBand build a mesh on the stack and pass it untextured to DrawGeometry,
 * so a backend gets both effects without overriding them.
 */
#include "platform/render/draw_backend.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
// Only the pointer is kept and nothing here deletes it, so whoever sets it must clear it before
// the backend goes away.
DrawBackend* current = nullptr;
}  // namespace

DrawBackend* DrawBackend::Current() {
    return current;
}
void DrawBackend::SetCurrent(DrawBackend* backend) {
    current = backend;
}

GlowMesh::GlowMesh(Vector2 c, Vector2 radii, Color color, BlendMode blend) {
    auto faded = [blend](Color col, float k) {
        return blend == BlendMode::Additive ? Color{col.r * k, col.g * k, col.b * k, col.a} : col.WithAlpha(col.a * k);
    };
    const float r = std::max(radii.x, radii.y);
    // Fewer corners for small lights; nobody sees the facets of a 10-pixel glow.
    const int segments = r < 12.f ? 8 : (r < 60.f ? 12 : 20);
    const int rings = r < 12.f ? 2 : 3;
    vertices[vertexCount++] = {c.x, c.y, faded(color, 1.f), 0, 0};
    for (int ring = 1; ring <= rings; ++ring) {
        // With two rings the middle one is skipped and the rim stays at the edge.
        const int k = rings == 3 ? ring : (ring == 1 ? 2 : 3);
        const Color rc = faded(color, kGlowLevels[static_cast<size_t>(k)]);
        for (int i = 0; i < segments; ++i) {
            const float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            vertices[vertexCount++] = {c.x + std::cos(a) * radii.x * kGlowRadii[static_cast<size_t>(k)],
                                       c.y + std::sin(a) * radii.y * kGlowRadii[static_cast<size_t>(k)], rc, 0, 0};
        }
    }
    for (int i = 0; i < segments; ++i) {
        indices[indexCount++] = 0;
        indices[indexCount++] = 1 + i;
        // The remainder closes the circle: with 8 segments the last triangle is 0, 8, 1.
        indices[indexCount++] = 1 + (i + 1) % segments;
    }
    for (int ring = 1; ring < rings; ++ring) {
        // Vertex 0 is the centre, so ring 1 starts at 1 and ring 2 at 1 + segments. Each step
        // round joins two neighbouring rings with two triangles.
        const int inner = 1 + (ring - 1) * segments, outer = 1 + ring * segments;
        for (int i = 0; i < segments; ++i) {
            const int j = (i + 1) % segments;
            indices[indexCount++] = inner + i;
            indices[indexCount++] = outer + i;
            indices[indexCount++] = outer + j;
            indices[indexCount++] = inner + i;
            indices[indexCount++] = outer + j;
            indices[indexCount++] = inner + j;
        }
    }
}

BandMesh::BandMesh(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb, BlendMode blend) {
    Vector2 d = b - a;
    const float len = d.Length();
    // Written as a negation so that a NaN length is refused too; vertexCount then stays 0.
    if (!(len >= 1e-4f)) return;
    d = d / len;
    const Vector2 n{-d.y, d.x};
    auto faded = [blend](Color col, float k) {
        return blend == BlendMode::Additive ? Color{col.r * k, col.g * k, col.b * k, col.a} : col.WithAlpha(col.a * k);
    };
    // Side to side: -1, -0.4, 0, 0.4, 1 of the half width.
    for (int i = 0; i < 5; ++i) {
        // Mirrors the three-entry tables about the middle: i from 0 to 4 reads entries 2, 1, 0, 1,
        // 2.
        const size_t k = static_cast<size_t>(i < 2 ? 2 - i : i - 2);
        const float o = i < 2 ? -kBandOffsets[k] : kBandOffsets[k];
        // Vertices 0 to 4 cross the band at a and 5 to 9 at b, the layout kIndices relies on.
        vertices[static_cast<size_t>(i)] = {a.x + n.x * halfA * o, a.y + n.y * halfA * o, faded(ca, kBandLevels[k]), 0, 0};
        vertices[static_cast<size_t>(5 + i)] = {b.x + n.x * halfB * o, b.y + n.y * halfB * o, faded(cb, kBandLevels[k]),
                                                0, 0};
    }
    vertexCount = 10;
}

void DrawBackend::DrawBand(Vector2 a, Vector2 b, float halfA, float halfB, Color ca, Color cb, BlendMode blend) {
    const BandMesh mesh(a, b, halfA, halfB, ca, cb, blend);
    // The fixed indices refer to all ten vertices, which an empty mesh never filled in.
    if (mesh.vertexCount == 0) return;
    DrawGeometry(nullptr, mesh.vertices, BandMesh::kIndices, blend);
}

void DrawBackend::DrawGlow(Vector2 centre, Vector2 radii, Color color, BlendMode b) {
    const GlowMesh mesh(centre, radii, color, b);
    // Passes only the filled part of each array, since smaller glows leave the rest unset.
    DrawGeometry(nullptr, std::span<const Vertex2D>(mesh.vertices.data(), static_cast<size_t>(mesh.vertexCount)),
                 std::span<const int>(mesh.indices.data(), static_cast<size_t>(mesh.indexCount)), b);
}

}  // namespace Engine

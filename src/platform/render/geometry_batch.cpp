/*
 * Gathers vertices and indices in two growing arrays and sends them to the backend as one
 * DrawGeometry call. Begin sets the backend and empties the arrays. Add and AddFan pass through
 * Switch, which flushes first when the texture or blend changes or the new vertices would exceed
 * kMaxVertices. What is left after the last triangles stays in the arrays until the caller calls
 * Flush, and Begin would drop it.
 */
#include "platform/render/geometry_batch.h"

namespace Engine {
namespace {
// SDL copies each batch into its command queue; very large batches gain nothing.
constexpr size_t kMaxVertices = 16384;
}  // namespace

GeometryBatch::GeometryBatch() {
    vertices.reserve(kMaxVertices);
    indices.reserve(kMaxVertices * 3 / 2);
}

void GeometryBatch::Begin(DrawBackend& b) {
    backend = &b;
    vertices.clear();
    indices.clear();
    drawCalls = 0;
}

void GeometryBatch::Switch(const Texture* t, BlendMode b, size_t extra) {
    if (t != texture || b != blend || vertices.size() + extra > kMaxVertices) {
        Flush();
        texture = t;
        blend = b;
    }
}

void GeometryBatch::Add(const Texture* t, BlendMode b, std::span<const Vertex2D> v,
                        std::span<const int> idx) {
    if (!backend || v.empty()) return;
    Switch(t, b, v.size());
    // Read after Switch, because a flush there empties the array and the base is 0 again.
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), v.begin(), v.end());
    for (int i : idx) indices.push_back(base + i);
}

void GeometryBatch::AddFan(const Texture* t, BlendMode b, std::span<const Vertex2D> v) {
    if (!backend || v.size() < 3) return;
    Switch(t, b, v.size());
    const int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), v.begin(), v.end());
    for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) {
        indices.push_back(base);
        indices.push_back(base + i);
        indices.push_back(base + i + 1);
    }
}

void GeometryBatch::Flush() {
    if (!backend || vertices.empty()) return;
    backend->DrawGeometry(texture, vertices, indices, blend);
    ++drawCalls;
    vertices.clear();
    indices.clear();
}

}  // namespace Engine

#pragma once
#include <span>
#include <vector>

#include "platform/render/draw_backend.h"

namespace Engine {

// Gathers triangles that share a texture and blend mode into one backend call. Its buffers keep
// their size between frames, so a steady frame allocates nothing.
class GeometryBatch {
public:
    GeometryBatch();

    void Begin(DrawBackend& backend);
    // Appends triangles; indices count from the first of these vertices.
    void Add(const Texture* texture, BlendMode blend, std::span<const Vertex2D> vertices,
             std::span<const int> indices);
    // Vertices 0..n-1 as a fan around vertex 0 (a convex polygon).
    void AddFan(const Texture* texture, BlendMode blend, std::span<const Vertex2D> vertices);
    void Flush();
    // Backend calls made since Begin (for benchmarks and tests).
    int DrawCalls() const { return drawCalls; }

private:
    void Switch(const Texture* texture, BlendMode blend, size_t extraVertices);

    DrawBackend* backend = nullptr;
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Alpha;
    std::vector<Vertex2D> vertices;
    std::vector<int> indices;
    int drawCalls = 0;
};

}  // namespace Engine

#pragma once
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

namespace Engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts. Auto: the left edge for horizontal fills, the bottom for vertical ones,
// the top (12 o'clock) for radial ones.
enum class FillOrigin { Auto, Left, Right, Bottom, Top };

// Builds the triangles of images in output pixels (y down). Texture coordinates are normalised.
namespace ImageMesh {

void Simple(UiMesh& mesh, const RectF& dst, const RectF& uv, Color c);
// borderPx: the edges' widths on screen; borderUv: the same edges in texture coordinates. Edges
// wider than the rectangle shrink together so the corners meet.
void Sliced(UiMesh& mesh, const RectF& dst, const RectF& uv, Border borderPx, const Border& borderUv,
            Color c);
// Keeps the filled part of a mesh of quads (as Simple and Sliced make) for linear fills.
void ClipLinear(UiMesh& mesh, const RectF& dst, FillMethod method, FillOrigin origin, float amount);
// A fan from the centre covering amount × 360° from the middle of the origin edge, clockwise on
// screen or not. Angles are measured in the rectangle's normalised square, so 1/8 of a turn
// from the top always ends at the upper-right corner.
void Radial(UiMesh& mesh, const RectF& dst, const RectF& uv, float amount, FillOrigin origin, bool clockwise,
            Color c);
// Total area of the triangles, in square pixels.
float Area(const UiMesh& mesh);

}  // namespace ImageMesh
}  // namespace Engine

/*
 * Turns an image's settings into draw calls on the backend. Draw drops what cannot be seen,
 * converts the rectangle to output pixels and takes either the sprite path or the procedural shape
 * path. The simplest cases go straight to DrawTexture or FillRect; the others build a mesh in
 * ctx.mesh, cut it for a linear fill and recolour it when there is a gradient before submitting
 * it. That mesh is scratch space shared through the context, so both paths clear it before adding
 * to it.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/shape_textures.h"

namespace Engine {
namespace {

constexpr RectF kFullUv{0, 0, 1, 1};

// Shrinks one side of dst so that width / height equals aspect, and centres the result. A 200×100
// rectangle with aspect 1 becomes 100 wide and moves right by 50. Empty rectangles and
// non-positive aspects come back unchanged, which keeps the divisions valid.
RectF FitAspect(const RectF& dst, float aspect) {
    if (aspect <= 0 || dst.w <= 0 || dst.h <= 0) return dst;
    RectF r = dst;
    if (dst.w / dst.h > aspect) {
        r.w = dst.h * aspect;
        r.x += (dst.w - r.w) * 0.5f;
    } else {
        r.h = dst.w / aspect;
        r.y += (dst.h - r.h) * 0.5f;
    }
    return r;
}

}  // namespace

void Image::SetNativeSize() {
    const RectF t = activeSprite().Texels();
    if (t.w <= 0 || t.h <= 0) return;
    RectTransform& rt = rectTransform();
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, t.w);
    rt.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, t.h);
}

void Image::Draw(UiDrawContext& ctx, const RectPlacement& placement) {
    const Color c = FinalColor(ctx);
    // A gradient may fade in from a clear top; only skip what is clear from top to bottom.
    const bool bottomVisible = bottomColor && bottomColor->a * tint.a * ctx.alpha > 0.f;
    if (c.a <= 0.f && !bottomVisible) return;
    if (type == ImageType::Filled && fillAmount <= 0.f) return;
    const RectF dst = ctx.ToDraw(placement.ScreenRect());
    if (dst.w <= 0 || dst.h <= 0) return;
    // Sizes given in canvas units become pixels at the current (possibly animated) scale.
    const float unitToPx = std::sqrt(std::fabs(placement.scale.x * placement.scale.y));
    if (activeSprite())
        DrawSprite(ctx, dst, c, unitToPx);
    else
        DrawShape(ctx, dst, c, unitToPx, placement.canvasScale);
}

// Recomputes the top colour rather than reading it from the vertices. The blend is measured over
// the whole of dst, not over the mesh, so a partly filled image shows a slice of the full
// gradient: with dst.y 100 and dst.h 200, a vertex at y 150 gets t = 0.25.
void Image::ApplyGradient(UiDrawContext& ctx, const RectF& dst) {
    if (bottomColor) {
        // Every vertex holds the top colour so far; blend it by height towards the bottom one.
        const Color top = FinalColor(ctx);
        const Color bottom = {bottomColor->r * tint.r, bottomColor->g * tint.g, bottomColor->b * tint.b,
                              bottomColor->a * tint.a * ctx.alpha};
        for (auto& v : ctx.mesh.vertices) {
            const float t = dst.h > 0 ? Mathf::Clamp01((v.y - dst.y) / dst.h) : 0.f;
            v.color = Color::Lerp(top, bottom, t);
        }
    }
}

void Image::Submit(UiDrawContext& ctx, const Texture* texture, const RectF& dst) {
    ApplyGradient(ctx, dst);
    if (!ctx.mesh.vertices.empty())
        ctx.backend.DrawGeometry(texture, ctx.mesh.vertices, ctx.mesh.indices, blendMode);
}

void Image::DrawSprite(UiDrawContext& ctx, const RectF& dstIn, Color c, float unitToPx) {
    const Sprite& s = activeSprite();
    auto texture = s.texture();
    if (!texture) return;
    const RectF texels = s.Texels();
    if (texels.w <= 0 || texels.h <= 0) return;
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // The sprite may be one region of a larger texture, so its texel rectangle is divided by the
    // texture's size: x 64 and width 32 in a 256-wide texture give 0.25 and 0.125.
    const RectF uv{texels.x / tw, texels.y / th, texels.w / tw, texels.h / th};
    const RectF dst =
        preserveAspect && type != ImageType::Sliced ? FitAspect(dstIn, texels.w / texels.h) : dstIn;

    ctx.mesh.Clear();
    // A linear fill of a bordered sprite is sliced first and cut afterwards, so its corners keep
    // their size. A radial fill ignores the border, because its fan stretches the texture evenly
    // across the rectangle.
    const bool sliced =
        !s.border.IsZero() &&
        (type == ImageType::Sliced || (type == ImageType::Filled && fillMethod != FillMethod::Radial360));
    // DrawTexture takes a single colour, so a gradient has to go through the mesh below even for a
    // simple image.
    if (type == ImageType::Simple && !bottomColor) {
        ctx.backend.DrawTexture(*texture, &texels, dst, c, 0.f, blendMode);
        return;
    }
    if (type == ImageType::Filled && fillMethod == FillMethod::Radial360) {
        ImageMesh::Radial(ctx.mesh, dst, uv, fillAmount, fillOrigin, fillClockwise, c);
    } else if (sliced) {
        // Turns border texels into screen pixels: a 12-texel border with borderScale 1 and
        // unitToPx 2 is 24 pixels wide, while its texture coordinates still cover 12 texels.
        const float k = borderScale * unitToPx;
        const Border& b = s.border;
        ImageMesh::Sliced(ctx.mesh, dst, uv, {b.left * k, b.bottom * k, b.right * k, b.top * k},
                          {b.left / tw, b.bottom / th, b.right / tw, b.top / th}, c);
    } else {
        ImageMesh::Simple(ctx.mesh, dst, uv, c);
    }
    if (type == ImageType::Filled && fillMethod != FillMethod::Radial360 && fillAmount < 1.f)
        ImageMesh::ClipLinear(ctx.mesh, dst, fillMethod, fillOrigin, fillAmount);
    Submit(ctx, texture.get(), dst);
}

void Image::DrawShape(UiDrawContext& ctx, const RectF& dst, Color c, float unitToPx, float canvasScale) {
    ctx.mesh.Clear();
    const bool filled = type == ImageType::Filled && fillAmount < 1.f;
    const bool radial = filled && fillMethod == FillMethod::Radial360;

    // Textures are rasterised at the canvas scale so that an animated scale reuses them.
    const float pxToRaster = unitToPx > 0 ? canvasScale / unitToPx : 1.f;
    // These sizes are in screen pixels and are multiplied by pxToRaster for the texture. With
    // canvasScale 2 and unitToPx 2.2, a 24-unit radius is 52.8 pixels on screen but 48 in the
    // texture, the same as without the animation. The radius is capped at half the shorter side.
    float radiusPx = 0.f;
    if (shape == ImageShape::Circle)
        radiusPx = std::min(dst.w, dst.h) * 0.5f;
    else if (shape == ImageShape::RoundedRect)
        radiusPx = std::min(cornerRadius * unitToPx, std::min(dst.w, dst.h) * 0.5f);
    const float ringPx = outlineWidth * unitToPx;
    const float softPx = softness * unitToPx;

    if (radiusPx <= 0.f && ringPx <= 0.f && softPx <= 0.f) {
        if (!filled && !bottomColor) {
            ctx.backend.FillRect(dst, c, blendMode);
            return;
        }
        if (radial)
            ImageMesh::Radial(ctx.mesh, dst, kFullUv, fillAmount, fillOrigin, fillClockwise, c);
        else
            ImageMesh::Simple(ctx.mesh, dst, kFullUv, c);
        if (filled && !radial) ImageMesh::ClipLinear(ctx.mesh, dst, fillMethod, fillOrigin, fillAmount);
        Submit(ctx, nullptr, dst);
        return;
    }

    if (radial) {
        // A fan needs one texture coordinate per screen point: rasterise the whole shape.
        const int w = static_cast<int>(std::lround(dst.w * pxToRaster));
        const int h = static_cast<int>(std::lround(dst.h * pxToRaster));
        // This texture depends on the rectangle's size as well as on the radius, ring and
        // softness, unlike the sliced one below.
        auto tex = ShapeTextures::RoundedRectFull(ctx.backend, w, h, radiusPx * pxToRaster,
                                                  ringPx * pxToRaster, softPx * pxToRaster);
        ImageMesh::Radial(ctx.mesh, dst, kFullUv, fillAmount, fillOrigin, fillClockwise, c);
        Submit(ctx, tex.get(), dst);
        return;
    }

    const auto slice = ShapeTextures::RoundedRect(ctx.backend, radiusPx * pxToRaster, ringPx * pxToRaster,
                                                  softPx * pxToRaster);
    // The slice texture is two borders with two texels between them. A border of 10 gives a side
    // of 22, so the border ends at 10 / 22 ≈ 0.455 in texture coordinates.
    const float side = slice.border * 2 + 2;
    const float borderPx = slice.border / pxToRaster;
    const float bu = slice.border / side;
    ImageMesh::Sliced(ctx.mesh, dst, kFullUv, {borderPx, borderPx, borderPx, borderPx}, {bu, bu, bu, bu}, c);
    if (filled) ImageMesh::ClipLinear(ctx.mesh, dst, fillMethod, fillOrigin, fillAmount);
    // Colours must be final here: the loop below copies vertices into other meshes, and those are
    // drawn without passing through Submit.
    ApplyGradient(ctx, dst);

    // The middle of a slice texture is one flat texel (solid for shapes, empty for rings), so the
    // middle quad needs no texture at all: most of a panel's area then costs a plain fill.
    const bool ring = ringPx > 0.f;
    // Kept from draw to draw, so drawing allocates nothing once they have grown.
    static thread_local UiMesh middle, edges;
    middle.Clear();
    edges.Clear();
    UiMesh& mesh = ctx.mesh;
    // Relies on each four vertices being a quad with corner 0 at the top-left and corner 2 at the
    // bottom-right. Sliced and ClipLinear both keep that layout; the radial fan has already
    // returned above.
    for (size_t q = 0; q + 3 < mesh.vertices.size(); q += 4) {
        const Vertex2D* v = &mesh.vertices[q];
        // Recognises the middle by its texture coordinates, since Sliced skips empty cells and a
        // quad's index says nothing of its place. A cut only moves coordinates inwards, so a
        // clipped middle still passes; the small tolerance absorbs rounding.
        const bool isMiddle = v[0].u >= bu - 1e-4f && v[2].u <= 1.f - bu + 1e-4f && v[0].v >= bu - 1e-4f &&
                              v[2].v <= 1.f - bu + 1e-4f;
        if (isMiddle && ring) continue;
        UiMesh& into = isMiddle ? middle : edges;
        const int base = static_cast<int>(into.vertices.size());
        into.vertices.insert(into.vertices.end(), v, v + 4);
        for (int i : {0, 1, 2, 0, 2, 3}) into.indices.push_back(base + i);
    }
    if (!edges.vertices.empty())
        ctx.backend.DrawGeometry(slice.texture.get(), edges.vertices, edges.indices, blendMode);
    // There is no middle for a ring, when the borders take up the whole width or height, or when a
    // fill has cut it away.
    if (middle.vertices.empty()) return;
    // Sliced makes at most one middle quad and clipping never splits it, so the first four
    // vertices describe all of it.
    if (!bottomColor) {
        const Vertex2D* v = middle.vertices.data();
        ctx.backend.FillRect({v[0].x, v[0].y, v[2].x - v[0].x, v[2].y - v[0].y}, c, blendMode);
    } else {
        ctx.backend.DrawGeometry(nullptr, middle.vertices, middle.indices, blendMode);
    }
}

}  // namespace Engine

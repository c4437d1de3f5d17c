/*
 * Draws one picture as a billboard or glow in the world, or as a quad or glow on the reference
 * canvas. Size, colour and picture are settled first, then the space and the picture choose the
 * branch.
 */
#include "platform/render/sprite_renderer.h"

#include <cmath>

#include "platform/render/render_context.h"
#include "platform/render/texture.h"

namespace Engine {

void SpriteRenderer::Draw(RenderContext& ctx) {
    const Material& m = ActiveMaterial();
    const Transform& t = transform();
    const Texture* image = sprite ? sprite.get() : m.Image();
    const Vector3 scale = t.lossyScale();
    // A mirrored object keeps a positive size: 2 at scale -3 gives 6.
    const Vector2 s{size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)};
    const Color c = Shade(m.color);
    // The built-in soft disc is drawn as shaded geometry, which fills much faster.
    const bool glow = image && image == Textures::Glow().get();
    if (space == RenderSpace::World) {
        if (glow)
            ctx.DrawGlow(t.position(), s, c, m.blend);
        else
            ctx.DrawBillboard(t.position(), s, angle, c, image, m.blend);
        return;
    }
    const Vector3 p = t.position();
    const Vector2 centre = ctx.ReferenceToScreen({p.x, p.y});
    const float k = ctx.ReferenceScale();
    if (glow) {
        // Half extents here, unlike the full size DrawGlow takes.
        ctx.DrawScreenGlow(centre, {s.x * 0.5f * k, s.y * 0.5f * k}, c, m.blend);
        return;
    }
    const float hw = s.x * 0.5f * k, hh = s.y * 0.5f * k;
    const float a = angle * kDeg2Rad, ca = std::cos(a), sa = std::sin(a);
    // Turns the offset about the centre. Screen y grows downwards, so this is clockwise: at 90
    // degrees (hw, 0) becomes (0, hw).
    auto corner = [&](float x, float y, float u, float v) {
        return Vertex2D{centre.x + x * ca - y * sa, centre.y + x * sa + y * ca, c, u, v};
    };
    const Vertex2D v[4] = {corner(-hw, -hh, 0, 0), corner(hw, -hh, 1, 0), corner(hw, hh, 1, 1),
                           corner(-hw, hh, 0, 1)};
    static constexpr int kIdx[6] = {0, 1, 2, 0, 2, 3};
    ctx.DrawScreen(image, m.blend, v, kIdx);
}

}  // namespace Engine

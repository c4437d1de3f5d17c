/*
 * Draws the lane as a floor with light laid over it. Draw works out one origin and one scroll
 * value and gives both to DrawFloor, for the shaded strips and bars, and then to DrawLines, for
 * the grid, horizon, column lines, rails and hit line. Because they share that scroll, the bars
 * and the grid's cross lines move together. Update runs the time-driven state, autoScroll and
 * flash, which drawing only reads.
 */
#include "platform/render/lane_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/render/render_context.h"

namespace Engine {
namespace {

constexpr int kColumns = 4;  // floor cells across the lane
// Floor brightness across the lane: the rails' light falls on the floor near the edges.
constexpr float kAcross[kColumns + 1] = {1.5f, 0.95f, 0.8f, 0.95f, 1.5f};

Color Mul(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

}  // namespace

Vector3 LaneRenderer::SortPoint() const {
    const Vector3 o = transform().position();
    return {o.x, o.y + farY, o.z};
}

float LaneRenderer::CurrentScroll() const {
    float s = scrollOffset + autoScroll;
    // The container moves down the lane (its y falls), and the bars go with it.
    if (scrollWith) s -= scrollWith->transform().position().y;
    // A larger scroll moves the bars towards the near end: a container at y = -3 adds 3.
    return s;
}

void LaneRenderer::Update() {
    autoScroll += scrollSpeed * Time::deltaTime();
    // Wrapping at a whole number of bar spacings leaves the bars where they were, while the value
    // stays small enough for a float to hold fine steps.
    if (barSpacing > 0.f) autoScroll = std::fmod(autoScroll, barSpacing * 1024.f);
    // A flash of 1 is gone after 0.2 seconds.
    flash = std::max(0.f, flash - Time::deltaTime() * 5.f);
}

void LaneRenderer::Draw(RenderContext& ctx) {
    // DrawFloor divides by farY - nearY, so an empty or reversed lane has to stop here.
    if (!ctx.HasCamera() || farY <= nearY || width <= 0.f) return;
    const Vector3 origin = transform().position();
    const float scroll = CurrentScroll();
    DrawFloor(ctx, origin, scroll);
    DrawLines(ctx, origin, scroll);
}

void LaneRenderer::DrawFloor(RenderContext& ctx, Vector3 o, float scroll) {
    const Material& m = ActiveMaterial();
    const Texture* image = m.Image();
    const Color nearC = Shade(m.color), farC = Shade(m.color2);
    const int rows = std::clamp(segments, 1, 200);
    // Rows spaced evenly in inverse depth look evenly spaced on screen and keep the affine
    // colour interpolation of each strip close to the true perspective.
    const float eyeY = ctx.View().eye.y;
    // Depths are measured along y from the eye. The lower limits keep both inverses finite and the
    // far depth beyond the near one, even when the near edge lies beside or behind the eye.
    const float dn = std::max(0.2f, o.y + nearY - eyeY), df = std::max(dn + 0.1f, o.y + farY - eyeY);
    // Gives the y of row edge i, relative to the object. With depths 1 to 4 and two rows, the
    // middle edge has inverse depth 0.625, so it lies at depth 1.6 rather than 2.5: near rows are
    // short and far rows long.
    auto rowY = [&](int i) {
        const float s = static_cast<float>(i) / rows;
        const float inv = 1.f / dn + s * (1.f / df - 1.f / dn);
        return eyeY + 1.f / inv - o.y;
    };
    const float hw = width * 0.5f;
    float y0 = rowY(0);
    for (int i = 0; i < rows; ++i) {
        const float y1 = rowY(i + 1);
        // These are shares of the real length, not of the row count, so the gradient, the fade and
        // the texture stay in place when segments changes.
        const float s0 = (y0 - nearY) / (farY - nearY), s1 = (y1 - nearY) / (farY - nearY);
        // The far end thins out into the horizon rather than ending in an edge.
        auto fade = [](Color c, float s) { return c.WithAlpha(c.a * Mathf::Clamp01((1.f - s) / 0.3f)); };
        // Alpha is untouched up to 0.7 of the length, then falls in a straight line to 0 at the
        // far end; at 0.85 it is halved.
        const Color c0 = fade(Color::Lerp(nearC, farC, s0), s0), c1 = fade(Color::Lerp(nearC, farC, s1), s1);
        for (int j = 0; j < kColumns; ++j) {
            const float x0 = -hw + width * j / kColumns, x1 = -hw + width * (j + 1) / kColumns;
            const float u0 = static_cast<float>(j) / kColumns, u1 = static_cast<float>(j + 1) / kColumns;
            const WorldVertex v[4] = {{{o.x + x0, o.y + y0, o.z}, Mul(c0, kAcross[j]), u0, 1 - s0},
                                      {{o.x + x1, o.y + y0, o.z}, Mul(c0, kAcross[j + 1]), u1, 1 - s0},
                                      {{o.x + x1, o.y + y1, o.z}, Mul(c1, kAcross[j + 1]), u1, 1 - s1},
                                      {{o.x + x0, o.y + y1, o.z}, Mul(c1, kAcross[j]), u0, 1 - s1}};
            ctx.DrawPolygon(v, image, m.blend);
        }
        // The next strip starts on exactly this edge, so no gap can open between rows.
        y0 = y1;
    }

    // Bars scrolling with the tiles.
    if (barSpacing > 0.05f && barColor.a > 0.f) {
        const Color bar = Shade(barColor);
        // The strength moves from alpha into the colour, and alpha becomes 1 so that it does not
        // weaken the additive light a second time.
        const Color barA = Mul(bar, bar.a).WithAlpha(1.f);
        // Finds the first bar beyond nearY such that y + scroll is a multiple of barSpacing. With
        // nearY -1.5 and spacing 1, scroll 0 puts it at -1 and scroll 0.25 at -1.25. The remainder
        // takes the sign of its input, so a negative one is lifted by one spacing first.
        float first = std::fmod(nearY + scroll, barSpacing);
        if (first < 0) first += barSpacing;
        first = nearY + (barSpacing - first);
        for (float y = first; y < farY; y += barSpacing) {
            const float h = barWidth * 0.5f;
            const WorldVertex v[4] = {{{o.x - hw, o.y + y - h, o.z}, barA},
                                      {{o.x + hw, o.y + y - h, o.z}, barA},
                                      {{o.x + hw, o.y + y + h, o.z}, barA},
                                      {{o.x - hw, o.y + y + h, o.z}, barA}};
            ctx.DrawPolygon(v, nullptr, BlendMode::Additive);
        }
    }
}

void LaneRenderer::DrawLines(RenderContext& ctx, Vector3 o, float scroll) {
    const float hw = width * 0.5f;
    constexpr int kPieces = 14;  // lines are split so fog shades them along their length
    // Draws one line parallel to the lane at offset x, w wide at both ends, with its pieces spaced
    // in inverse depth like the floor's rows.
    auto along = [&](float x, float w, Color c, bool soft) {
        const float eyeY = ctx.View().eye.y;
        const float dn = std::max(0.2f, o.y + nearY - eyeY), df = std::max(dn + 0.1f, o.y + farY - eyeY);
        float ya = nearY;
        for (int i = 1; i <= kPieces; ++i) {
            const float s = static_cast<float>(i) / kPieces;
            const float yb = eyeY + 1.f / (1.f / dn + s * (1.f / df - 1.f / dn)) - o.y;
            ctx.DrawLine({o.x + x, o.y + ya, o.z}, {o.x + x, o.y + yb, o.z}, w, w, c, c, BlendMode::Additive,
                         soft);
            ya = yb;
        }
    };
    auto premul = [](Color c) { return Color{c.r * c.a, c.g * c.a, c.b * c.a, 1.f}; };

    if (gridColor.a > 0.f && gridLines > 0 && gridSpacing > 0.f) {
        const Color g = premul(Shade(gridColor));
        for (int k = 1; k <= gridLines; ++k) {
            // The gaps widen outwards: with gridSpacing 0.8 the first three lines lie 0.56, 1.28
            // and 2.16 from the rail.
            const float x = hw + k * gridSpacing * (0.6f + 0.1f * k);
            along(-x, 0.02f, g, false);
            along(x, 0.02f, g, false);
        }
        // Same formula as the last line's x, so the cross lines end exactly on it; change both
        // together.
        const float outer = hw + gridLines * gridSpacing * (0.6f + 0.1f * gridLines);
        // Same phase rule as the bars, with a period of two grid spacings.
        float first = std::fmod(nearY + scroll, gridSpacing * 2.f);
        if (first < 0) first += gridSpacing * 2.f;
        for (float y = nearY + gridSpacing * 2.f - first; y < farY; y += gridSpacing * 2.f) {
            ctx.DrawLine({o.x - outer, o.y + y, o.z}, {o.x - hw - 0.05f, o.y + y, o.z}, 0.02f, 0.02f, g, g,
                         BlendMode::Additive);
            ctx.DrawLine({o.x + hw + 0.05f, o.y + y, o.z}, {o.x + outer, o.y + y, o.z}, 0.02f, 0.02f, g, g,
                         BlendMode::Additive);
        }
    }

    if (horizonColor.a > 0.f) {
        // Light on the horizon is far beyond the fog, so it goes straight to the screen.
        Vector2 at;
        if (ctx.View().WorldToScreen({o.x, o.y + farY, o.z}, at)) {
            const Color h = premul(Shade(horizonColor));
            ctx.DrawScreenGlow(at, {ctx.Backend().Width() * 0.75f, ctx.Backend().Height() * 0.09f}, h);
        }
    }

    if (columns > 1 && columnColor.a > 0.f) {
        const Color c = premul(Shade(columnColor));
        // Draws only the inner borders, since the rails mark the outer ones: three columns give
        // lines at one and two thirds of the width.
        for (int k = 1; k < columns; ++k) along(-hw + width * k / columns, 0.012f, c, false);
    }

    const Color rail = Shade(railColor);
    along(-hw, railGlowWidth, Mul(rail, 0.5f), true);
    along(hw, railGlowWidth, Mul(rail, 0.5f), true);
    // Halfway from the rail's colour to white, so the core looks hotter than the glow around it.
    const Color core{rail.r * 0.5f + 0.5f, rail.g * 0.5f + 0.5f, rail.b * 0.5f + 0.5f, 1.f};
    along(-hw, railWidth, core, false);
    along(hw, railWidth, core, false);

    // The hit line: a wide soft glow, then a bright core; it flares on Flash.
    const Color hit = Shade(hitLineColor);
    // At a flash of 1 the glow is 2.5 times as bright and 1.6 times as wide; at 0 both factors are
    // 1.
    const float f = 1.f + flash * 1.5f;
    const Vector3 a{o.x - hw - 0.04f, o.y + hitLineY, o.z}, b{o.x + hw + 0.04f, o.y + hitLineY, o.z};
    const float gw = hitLineGlowWidth * (1.f + flash * 0.6f);
    // Additive black adds nothing, so a line running to this colour fades out completely.
    const Color glowColor = Mul(hit, 0.7f * f), none{0, 0, 0, 1};
    // The glow tapers off past the rails instead of ending in a hard edge.
    const Vector3 taper{gw * 1.2f, 0, 0};
    ctx.DrawLine(a - taper, a, gw, gw, none, glowColor, BlendMode::Additive, true);
    ctx.DrawLine(a, b, gw, gw, glowColor, glowColor, BlendMode::Additive, true);
    ctx.DrawLine(b, b + taper, gw, gw, glowColor, none, BlendMode::Additive, true);
    // A channel of 1 gives exactly 1; the limit matters only when shading has pushed a channel
    // above that.
    const Color hitCore{std::min(1.f, hit.r * 0.4f + 0.6f), std::min(1.f, hit.g * 0.4f + 0.6f),
                        std::min(1.f, hit.b * 0.4f + 0.6f), 1.f};
    ctx.DrawLine(a, b, hitLineWidth, hitLineWidth, hitCore, hitCore, BlendMode::Additive);
    ctx.DrawGlow(a, {0.35f * f, 0.35f * f}, Mul(hit, 0.9f));
    ctx.DrawGlow(b, {0.35f * f, 0.35f * f}, Mul(hit, 0.9f));
}

}  // namespace Engine

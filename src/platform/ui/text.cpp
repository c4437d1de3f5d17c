/*
 * Draws a label by one of two routes: glyph by glyph from an atlas, or as one picture of the whole
 * string from TextCache. Draw picks the route. Prepare builds or reuses the picture, choosing
 * pixel size, wrapping and cut text for the overflow mode, while AtlasPixelSize picks the size for
 * the atlas. Both work in pixels at the canvas scale; animated scaling is applied only when
 * drawing, through sx and sy. Prepare remembers its inputs in the built fields, so an unchanged
 * label costs just a comparison.
 */
#include "platform/ui/text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/glyph_atlas.h"

namespace Engine {
namespace {

// Below this a label stops shrinking; unreadable text is worse than clipped text.
constexpr int kMinShrinkPx = 8;

// Column and Row rely on TextAnchor listing its values row by row, three to a row: value 5 gives
// column 5 % 3 = 2 and row 5 / 3 = 1, the right end of the middle row.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

constexpr const char* kEllipsis = "\u2026";

// The longest start of text, cut at a character boundary, that fits room pixels with "…" after
// it; the whole text when it fits.
std::string CutToFit(const std::string& text, FontStyle style, int pixelSize, float room) {
    int w = 0, h = 0;
    TextCache::Measure(text, style, pixelSize, w, h);
    if (static_cast<float>(w) <= room) return text;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, and cutting before one would split
    // it. Offset 0 is left out, so cuts[n - 1] is where the first n characters end.
    std::vector<size_t> cuts;  // byte offsets of character starts
    for (size_t i = 1; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
    // Binary search on the number of characters kept.
    size_t lo = 0, hi = cuts.size();
    while (lo < hi) {
        // Rounds up so that lo = mid makes progress. With lo 0 and hi 1, rounding down would give
        // mid 0 and index before the start of cuts.
        const size_t mid = (lo + hi + 1) / 2;
        TextCache::Measure(text.substr(0, cuts[mid - 1]) + kEllipsis, style, pixelSize, w, h);
        if (static_cast<float>(w) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    // When not even one character fits, lo is 0 and the ellipsis stands alone. Trailing spaces go
    // too, so "Best score" kept to five characters becomes "Best…".
    std::string out = lo == 0 ? std::string() : text.substr(0, cuts[lo - 1]);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + kEllipsis;
}

}  // namespace

// The sizes passed in are the rectangle's, in canvas-scale pixels with any animated scale taken
// out. The pointer returned is borrowed from entry, so a later call may replace what it points to.
// Empty text gives null.
TextCache::Entry* Text::Prepare(float canvasScale, float rectWidthPx, float rectHeightPx) {
    if (text.empty()) {
        entry.reset();
        builtText.clear();
        return nullptr;
    }
    const bool scaled = globalScale != 1.f;
    // The width only matters for wrapping and shrinking, and for fitting a larger text size.
    const float width = overflow == TextOverflow::Overflow && !scaled ? 0.f : std::round(rectWidthPx);
    // Height matters only to the fitting of scaled text, so at scale 1 it is held at 0 and a
    // change of height alone rebuilds nothing. Rounding absorbs tiny changes likewise: 200.2 and
    // 200.4 both become 200.
    const float height = scaled ? std::round(rectHeightPx) : 0.f;
    // Colours and shadow are absent from this test because they are applied while drawing, so
    // changing them needs no new picture.
    if (entry && text == builtText && fontSize == builtSize && canvasScale == builtScale &&
        width == builtWidth && height == builtHeight && globalScale == builtGlobal && outlineWidth == builtOutline &&
        fontStyle == builtStyle && overflow == builtOverflow && alignment == builtAlignment)
        return entry.get();

    TextCache::Key k;
    k.text = text;
    k.style = fontStyle;
    // Font size 20 with a text-size setting of 1.2 on a canvas scale of 1.5 gives 36 pixels.
    k.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * globalScale * canvasScale)));
    // A larger text size must still fit the rectangle: a line that no longer does is made smaller
    // until it fits (never below the size the layout chose, for a name cut with "…").
    if (scaled && width > 0 && overflow != TextOverflow::Wrap) {
        // The outline follows the canvas scale but not the text-size setting, and it takes its
        // width from both sides of the room.
        const int outlinePx = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * canvasScale))) : 0;
        const int base = std::max(1, static_cast<int>(std::lround(fontSize * canvasScale)));
        int w = 0, h = 0;
        TextCache::Measure(text, fontStyle, k.pixelSize, w, h);
        const float roomW = width - 2.f * static_cast<float>(outlinePx);
        const float roomH = height > 0 ? height - 2.f * static_cast<float>(outlinePx) : 1e9f;
        float factor = 1.f;
        // Ellipsis text is exempt from the width limit because CutToFit shortens it further down.
        if (overflow != TextOverflow::Ellipsis && w > 0 && static_cast<float>(w) > roomW) factor = roomW / static_cast<float>(w);
        if (h > 0 && static_cast<float>(h) > roomH) factor = std::min(factor, roomH / static_cast<float>(h));
        if (factor < 1.f) {
            // Rounds down so the result does not exceed the room: 40-pixel text measuring 250 in a
            // room of 200 has a factor of 0.8 and drops to 32.
            int fitted = static_cast<int>(std::floor(static_cast<float>(k.pixelSize) * factor));
            if (overflow == TextOverflow::Ellipsis) fitted = std::max(fitted, std::min(base, k.pixelSize));
            k.pixelSize = std::max(kMinShrinkPx, std::min(k.pixelSize, fitted));
        }
    }
    k.outline = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * canvasScale))) : 0;
    const int col = Column(alignment);
    k.wrapAlign = col == 0 ? TextWrapAlign::Left : col == 1 ? TextWrapAlign::Center : TextWrapAlign::Right;
    if (overflow == TextOverflow::Wrap) k.wrapWidth = std::max(1, static_cast<int>(width) - 2 * k.outline);
    if (overflow == TextOverflow::Ellipsis && width > 0)
        k.text = CutToFit(text, fontStyle, k.pixelSize, width - 2.f * static_cast<float>(k.outline));
    // Applies at every text-size setting and measures afresh, since the fitting above may already
    // have reduced the pixel size.
    if (overflow == TextOverflow::Shrink && width > 0) {
        int w = 0, h = 0;
        TextCache::Measure(text, fontStyle, k.pixelSize, w, h);
        const float room = width - 2.f * static_cast<float>(k.outline);
        if (static_cast<float>(w) > room && w > 0)
            k.pixelSize = std::max(kMinShrinkPx, static_cast<int>(std::floor(static_cast<float>(k.pixelSize) *
                                                                             room / static_cast<float>(w))));
    }
    // Different inputs can lead to the same key, for example a wider rectangle around an ellipsis
    // label that already fitted. The picture in hand is then kept.
    if (!entry || !(k == key)) entry = TextCache::Get(k);
    // Wrapped lines that grew taller than the rectangle: smaller until they fit.
    if (scaled && overflow == TextOverflow::Wrap && height > 0) {
        // Wrapped height is known only once the picture exists, so this builds, looks and tries
        // again, six times at most.
        for (int tries = 0; tries < 6 && entry && static_cast<float>(entry->fill.height) > height &&
                            k.pixelSize > kMinShrinkPx;
             ++tries) {
            // Smaller text has both lower lines and fewer of them, so height follows roughly the
            // square of the size, hence the root. A picture 144 high in a space of 100 gives 0.83,
            // taking 31 pixels to 25. The limit of pixelSize - 1 makes each try shrink even when
            // the factor is close to 1.
            const float f = std::sqrt(height / static_cast<float>(entry->fill.height));
            k.pixelSize = std::max(kMinShrinkPx, std::min(k.pixelSize - 1, static_cast<int>(std::floor(
                                                                              static_cast<float>(k.pixelSize) * f))));
            entry = TextCache::Get(k);
        }
    }
    // What is remembered is the inputs, with the full text rather than the cut one, so the next
    // call compares like with like.
    key = std::move(k);
    builtText = text;
    builtSize = fontSize;
    builtScale = canvasScale;
    builtWidth = width;
    builtHeight = height;
    builtGlobal = globalScale;
    builtOutline = outlineWidth;
    builtStyle = fontStyle;
    builtOverflow = overflow;
    builtAlignment = alignment;
    return entry.get();
}

// The atlas route lays glyphs out on a single line, so wrapped and ellipsis labels go through
// Prepare. Covers is asked first because DrawFromAtlas looks up each byte of the text in a table
// of 128 cells.
bool Text::DrawsFromAtlas() const {
    // Shrink too: the HUD's score and combo are shrinking labels.
    return glyphAtlas && (overflow == TextOverflow::Overflow || overflow == TextOverflow::Shrink) &&
           GlyphAtlas::Covers(text);
}

int Text::AtlasPixelSize(float canvasScale, float boxW, float boxH) const {
    const int px = std::max(1, static_cast<int>(std::lround(fontSize * globalScale * canvasScale)));
    // A shrinking label (the HUD's score and combo) fits its width as its rendered picture would;
    // one grown by the text-size setting fits its box.
    const bool shrink = overflow == TextOverflow::Shrink;
    if ((globalScale == 1.f && !shrink) || boxW <= 0.f || boxH <= 0.f) return px;
    const int outline = outlineWidth > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth * canvasScale))) : 0;
    // Measures on the atlas of the full size, so a label that has to shrink asks for two atlases:
    // this one to measure and a smaller one to draw.
    const GlyphAtlas::Atlas* a = GlyphAtlas::Get(fontStyle, px, outline);
    if (!a) return px;
    const float w = static_cast<float>(GlyphAtlas::Width(*a, text) + 2 * outline);
    const float h = static_cast<float>(a->height + 2 * outline);
    // Width limits both cases, height only text whose size setting differs from 1. Text of 50
    // pixels measuring 300 in a box 200 wide gets a factor of 0.67 and drops to 33.
    const float factor = std::min(
        {1.f, boxW / std::max(w, 1.f), globalScale == 1.f ? 1.f : boxH / std::max(h, 1.f)});
    return factor < 1.f ? std::max(kMinShrinkPx, static_cast<int>(std::floor(static_cast<float>(px) * factor))) : px;
}

namespace {
// A positive width gives at least one pixel, so a thin outline does not vanish: 0.3 at scale 1
// rounds to 0 and is raised to 1.
int OutlinePixels(float width, float scale) {
    return width > 0 ? std::max(1, static_cast<int>(std::lround(width * scale))) : 0;
}
}  // namespace

// A number that shrinks to fit and needs no shrinking (a score in its box) is the same number
// drawn from the atlas.
bool Text::ShrinkFitsAtlas(float canvasScale, float width, float height) const {
    if (!glyphAtlas || overflow != TextOverflow::Shrink || width <= 0 || !GlyphAtlas::Covers(text)) return false;
    const int outline = OutlinePixels(outlineWidth, canvasScale);
    // Checks the width again at the fitted size, because the minimum of kMinShrinkPx can leave
    // long text wider than its box.
    const GlyphAtlas::Atlas* a = GlyphAtlas::Get(fontStyle, AtlasPixelSize(canvasScale, width, height), outline);
    return a && static_cast<float>(GlyphAtlas::Width(*a, text)) <= width - 2.f * static_cast<float>(outline);
}

void Text::DrawFromAtlas(UiDrawContext& ctx, const RectPlacement& placement, Color c, float canvasScale, float sx,
                         float sy) {
    const int outline = OutlinePixels(outlineWidth, canvasScale);
    const RectF box = ctx.ToDraw(placement.ScreenRect());
    // Dividing by sx and sy takes the animated scale out, so a pulsing label keeps one atlas size
    // instead of asking for a new one as it grows. The small floor avoids dividing by zero when a
    // label is scaled to nothing.
    GlyphAtlas::Atlas* a = GlyphAtlas::Get(
        fontStyle, AtlasPixelSize(canvasScale, box.w / std::max(sx, 1e-6f), box.h / std::max(sy, 1e-6f)), outline);
    if (!a) return;
    GlyphAtlas::EnsureTextures(*a, ctx.backend);
    if (!a->fillTexture) return;
    const float w = static_cast<float>(GlyphAtlas::Width(*a, text)) * sx;
    const float h = static_cast<float>(a->height) * sy;
    const int col = Column(alignment), row = Row(alignment);
    const float pad = static_cast<float>(outline) * sx;
    // The pad leaves space for the outline, which starts at x - pad. Text 80 wide with a pad of 2,
    // in a box 300 wide at 100, starts at 102, 210 or 318 for left, centre and right.
    float x = col == 0 ? box.x + pad : col == 1 ? box.x + (box.w - w) * 0.5f : box.x + box.w - w - pad;
    float y = row == 0 ? box.y + pad : row == 1 ? box.y + (box.h - h) * 0.5f : box.y + box.h - h - pad;
    // Limited to a label at rest, since rounding during a scale animation would move the text in
    // visible one-pixel steps.
    if (std::fabs(sx - 1.f) < 1e-3f && std::fabs(sy - 1.f) < 1e-3f) {
        x = std::round(x);
        y = std::round(y);
    }
    // Each glyph's cell, one after the other at the glyphs' advances; outline cells sit
    // `outline` pixels up and left of their fill cells, as a whole outlined picture would.
    const auto run = [&](const Texture& tex, const std::array<GlyphAtlas::Glyph, 128>& cells, float cellHeight,
                         float left, float top, Color tintColor) {
        float pen = left;
        for (const char ch : text) {
            // A plain char may be signed, and a negative index would read outside the table.
            const auto i = static_cast<unsigned char>(ch);
            const GlyphAtlas::Glyph& g = cells[i];
            const RectF src{static_cast<float>(g.x), 0.f, static_cast<float>(g.width), cellHeight};
            ctx.backend.DrawTexture(tex, &src, {pen, top, static_cast<float>(g.width) * sx, cellHeight * sy},
                                    tintColor, 0.f, blendMode);
            // Outline cells advance by the fill widths too, so both passes put a character at the
            // same place along the line.
            pen += static_cast<float>(a->fillGlyphs[i].width) * sx;
        }
    };
    const bool outlined = a->outlineTexture != nullptr;
    const float outlineCell = static_cast<float>(a->outlined.height);
    const float fillCell = static_cast<float>(a->height);
    drawnBox = box;
    drawnFrame = Time::frameCount();
    drawnText = outlined ? RectF{x - pad, y - pad, w + 2.f * pad, outlineCell * sy} : RectF{x, y, w, h};
    if (shadowOffset.x != 0 || shadowOffset.y != 0) {
        const Color sc{shadowColor.r * tint.r, shadowColor.g * tint.g, shadowColor.b * tint.b, shadowColor.a * c.a};
        // Uses the full placement scale rather than sx, because the offset has not been multiplied
        // by the canvas scale as the glyphs have: at canvas scale 2 an offset of 3 becomes 6
        // pixels. The minus turns an upward offset into draw space, where y grows downwards.
        const float dx = shadowOffset.x * std::fabs(placement.scale.x),
                    dy = -shadowOffset.y * std::fabs(placement.scale.y);
        if (outlined)
            run(*a->outlineTexture, a->outlineGlyphs, outlineCell, x - pad + dx, y - pad + dy, sc);
        else
            run(*a->fillTexture, a->fillGlyphs, fillCell, x + dx, y + dy, sc);
    }
    if (outlined) {
        const Color oc{outlineColor.r * tint.r, outlineColor.g * tint.g, outlineColor.b * tint.b,
                       outlineColor.a * c.a};
        run(*a->outlineTexture, a->outlineGlyphs, outlineCell, x - pad, y - pad, oc);
    }
    // Drawn last so that the letter faces cover the outline and the shadow.
    run(*a->fillTexture, a->fillGlyphs, fillCell, x, y, c);
}

void Text::SetGlobalScale(float scale) {
    // Nothing is rebuilt here. Prepare notices the difference from builtGlobal when it next runs,
    // and AtlasPixelSize reads the scale directly.
    globalScale = std::clamp(scale, 0.5f, 2.f);
}

Vector2 Text::PreferredSize() {
    Canvas* canvas = rectTransform().rootCanvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.f;
    if (DrawsFromAtlas()) {
        const int outline = OutlinePixels(outlineWidth, scale);
        const Rect r = rectTransform().GetScreenRect();
        const GlyphAtlas::Atlas* a = GlyphAtlas::Get(fontStyle, AtlasPixelSize(scale, r.width, r.height), outline);
        if (!a) return {};
        return {static_cast<float>(GlyphAtlas::Width(*a, text) + 2 * outline) / scale,
                static_cast<float>(a->height + 2 * outline) / scale};
    }
    const Rect r = rectTransform().GetScreenRect();
    const auto* e = Prepare(scale, r.width, r.height);
    if (!e || e->fill.width == 0) return {};
    const auto& b = e->outline.width > 0 ? e->outline : e->fill;
    return {static_cast<float>(b.width) / scale, static_cast<float>(b.height) / scale};
}

void Text::Draw(UiDrawContext& ctx, const RectPlacement& placement) {
    const Color c = FinalColor(ctx);
    if (c.a <= 0.f) return;
    const Rect screen = placement.ScreenRect();
    // With canvas scale 2 and a pulse of 1.1, placement.scale.x is 2.2 and sx comes out as 1.1.
    // The fallback of 1 keeps the divisions below from dividing by zero.
    const float canvasScale = placement.canvasScale > 0 ? placement.canvasScale : 1.f;
    // The picture is rendered at the canvas scale; animated scales stretch it.
    const float sx = std::fabs(placement.scale.x) / canvasScale;
    const float sy = std::fabs(placement.scale.y) / canvasScale;
    if (DrawsFromAtlas() ||
        ShrinkFitsAtlas(canvasScale, screen.width / std::max(sx, 1e-6f), screen.height / std::max(sy, 1e-6f))) {
        // The label's own picture is not needed while it shows a number.
        entry.reset();
        // Prepare reuses a picture only while entry is set, so it builds afresh if the label later
        // returns to that route.
        builtText.clear();
        DrawFromAtlas(ctx, placement, c, canvasScale, sx, sy);
        return;
    }
    auto* e = Prepare(canvasScale, screen.width / std::max(sx, 1e-6f), screen.height / std::max(sy, 1e-6f));
    if (!e || e->fill.width == 0) return;
    // Textures are made here because Prepare has no backend, which lets PreferredSize measure
    // without one.
    TextCache::EnsureTextures(*e, ctx.backend);
    if (!e->fillTexture) return;

    const float w = static_cast<float>(e->fill.width) * sx;
    const float h = static_cast<float>(e->fill.height) * sy;
    const RectF box = ctx.ToDraw(screen);
    const int col = Column(alignment), row = Row(alignment);
    // Has to follow Prepare, which leaves in key the outline width of the picture it returned.
    const float pad = static_cast<float>(key.outline) * sx;
    float x = col == 0 ? box.x + pad : col == 1 ? box.x + (box.w - w) * 0.5f : box.x + box.w - w - pad;
    float y = row == 0 ? box.y + pad : row == 1 ? box.y + (box.h - h) * 0.5f : box.y + box.h - h - pad;
    // At rest, whole pixels keep the glyphs sharp.
    if (std::fabs(sx - 1.f) < 1e-3f && std::fabs(sy - 1.f) < 1e-3f) {
        x = std::round(x);
        y = std::round(y);
    }

    if (shadowOffset.x != 0 || shadowOffset.y != 0) {
        const Color sc{shadowColor.r * tint.r, shadowColor.g * tint.g, shadowColor.b * tint.b,
                       shadowColor.a * c.a};
        const float dx = shadowOffset.x * std::fabs(placement.scale.x),
                    dy = -shadowOffset.y * std::fabs(placement.scale.y);
        if (e->outlineTexture) {
            const float ow = static_cast<float>(e->outline.width) * sx,
                        oh = static_cast<float>(e->outline.height) * sy;
            ctx.backend.DrawTexture(*e->outlineTexture, nullptr, {x - pad + dx, y - pad + dy, ow, oh}, sc,
                                    0.f, blendMode);
        } else {
            ctx.backend.DrawTexture(*e->fillTexture, nullptr, {x + dx, y + dy, w, h}, sc, 0.f, blendMode);
        }
    }
    drawnBox = box;
    // The early returns above leave the previous record in place, so the frame number tells
    // whether the recorded rectangles are current.
    drawnFrame = Time::frameCount();
    // Takes in the outline when there is one, but not the shadow.
    drawnText = e->outlineTexture ? RectF{x - pad, y - pad, static_cast<float>(e->outline.width) * sx,
                                          static_cast<float>(e->outline.height) * sy}
                                  : RectF{x, y, w, h};
    if (e->outlineTexture) {
        const Color oc{outlineColor.r * tint.r, outlineColor.g * tint.g, outlineColor.b * tint.b,
                       outlineColor.a * c.a};
        const float ow = static_cast<float>(e->outline.width) * sx,
                    oh = static_cast<float>(e->outline.height) * sy;
        ctx.backend.DrawTexture(*e->outlineTexture, nullptr, {x - pad, y - pad, ow, oh}, oc, 0.f, blendMode);
    }
    ctx.backend.DrawTexture(*e->fillTexture, nullptr, {x, y, w, h}, c, 0.f, blendMode);
}

}  // namespace Engine

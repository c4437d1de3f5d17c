#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/graphic.h"
#include "platform/ui/text_cache.h"

namespace Engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class TextOverflow {
    // Drawn at its size even past the rectangle.
    Overflow,
    // Lines break at the rectangle's width.
    Wrap,
    // One line, made smaller when wider than the rectangle.
    Shrink,
    // One line, cut with "…" at the rectangle's width (names of any length on a card). The text
    // itself is kept whole; only what is drawn is cut.
    Ellipsis,
};

// A label drawn with SDL_ttf. The rendered picture is cached by string, style, size, wrap width
// and outline, and is made again only when one of those changes; colour, alpha and scale
// animations reuse it. Labels take no touches by default, so a label on a button never stops
// the button's press.
class Text final : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    // Canvas units (pixels at the 1080 × 1920 reference).
    float fontSize = 48.f;
    FontStyle fontStyle = FontStyle::Regular;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    TextOverflow overflow = TextOverflow::Overflow;
    // Canvas units; 0 = none.
    float outlineWidth = 0.f;
    Color outlineColor = Color::Black();
    // Canvas units, y up; zero = no shadow.
    Vector2 shadowOffset{};
    Color shadowColor = Color::Black().WithAlpha(0.5f);
    // A one-line text of digits and number signs ("12,480", "x12", "-3") is drawn glyph by glyph
    // from the glyph atlas: a score that changes every hit then makes no new picture.
    bool glyphAtlas = true;

    // The label's size in canvas units at the current canvas scale (zero before any font).
    Vector2 PreferredSize();

    void Draw(UiDrawContext& ctx, const RectPlacement& placement) override;

    // The player's text size, multiplied into every label's font size (1 = as laid out). A
    // label that no longer fits its rectangle at that size is made smaller until it does.
    static void SetGlobalScale(float scale);
    static float GlobalScale() { return globalScale; }

    // Where the last drawn frame put this label's rectangle and its text (outline included), in
    // draw pixels (y down); both empty before the first draw.
    RectF DrawnBox() const { return drawnBox; }
    RectF DrawnText() const { return drawnText; }
    // The frame (Time::frameCount) in which it was last drawn; -1 before the first.
    int64_t DrawnFrame() const { return drawnFrame; }

private:
    static inline float globalScale = 1.f;
    int AtlasPixelSize(float canvasScale, float boxW, float boxH) const;
    RectF drawnBox, drawnText;
    int64_t drawnFrame = -1;
    TextCache::Entry* Prepare(float canvasScale, float rectWidthPx, float rectHeightPx);
    bool DrawsFromAtlas() const;
    bool ShrinkFitsAtlas(float canvasScale, float width, float height) const;
    void DrawFromAtlas(UiDrawContext& ctx, const RectPlacement& placement, Color c, float canvasScale, float sx,
                       float sy);

    TextCache::Key key;
    std::shared_ptr<TextCache::Entry> entry;
    // The inputs the current key was made from, to skip key building when nothing changed.
    std::string builtText;
    float builtSize = -1, builtScale = -1, builtWidth = -1, builtHeight = -1, builtGlobal = -1, builtOutline = -1;
    FontStyle builtStyle = FontStyle::Regular;
    TextOverflow builtOverflow = TextOverflow::Overflow;
    TextAnchor builtAlignment = TextAnchor::MiddleCenter;
};

}  // namespace Engine

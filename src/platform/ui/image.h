#pragma once
#include <optional>

#include "platform/ui/graphic.h"
#include "platform/ui/image_mesh.h"
#include "platform/ui/sprite.h"

namespace Engine {

enum class ImageType { Simple, Sliced, Filled };
// What an image without a sprite draws. Circle: a circle in a square rectangle, a capsule in a
// longer one.
enum class ImageShape { Rectangle, RoundedRect, Circle };

// A picture in the UI: a sprite (stretched, 9-sliced or partly filled), or a flat or gradient
// procedural shape when no sprite is set.
class Image final : public Graphic {
public:
    Sprite sprite;
    // Shown instead of sprite while set (a control's highlighted look, for instance).
    Sprite overrideSprite;
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Auto;
    bool fillClockwise = true;
    float fillAmount = 1.f;
    // Canvas units per texel of a sprite's 9-slice border.
    float borderScale = 1.f;

    ImageShape shape = ImageShape::Rectangle;
    // Canvas units; RoundedRect only.
    float cornerRadius = 24.f;
    // A ring of this width instead of a filled shape (canvas units; 0 = filled).
    float outlineWidth = 0.f;
    // The edge fades over this width inwards (canvas units): soft glows and shadows.
    float softness = 0.f;
    // When set, the colour runs from `color` at the top to this at the bottom.
    std::optional<Color> bottomColor;

    const Sprite& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
    // Sizes the rectangle to the sprite's pixels (one canvas unit per texel).
    void SetNativeSize();

    void Draw(UiDrawContext& ctx, const RectPlacement& placement) override;

private:
    void DrawSprite(UiDrawContext& ctx, const RectF& dst, Color c, float unitToPx);
    void DrawShape(UiDrawContext& ctx, const RectF& dst, Color c, float unitToPx, float canvasScale);
    void ApplyGradient(UiDrawContext& ctx, const RectF& dst);
    void Submit(UiDrawContext& ctx, const Texture* texture, const RectF& dst);
};

}  // namespace Engine

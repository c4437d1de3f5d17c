#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/render/draw_backend.h"
#include "platform/ui/rect_transform.h"

namespace Engine {

// Triangles in output pixels (y down) ready for the draw backend; reused between draws.
struct UiMesh {
    std::vector<Vertex2D> vertices;
    std::vector<int> indices;
    void Clear() {
        vertices.clear();
        indices.clear();
    }
    // Corners clockwise on screen from the top-left, with matching texture coordinates.
    void AddQuad(const RectF& dst, const RectF& uv, Color c);
};

// What a graphic needs while the canvas pass draws it.
struct UiDrawContext {
    DrawBackend& backend;
    int screenHeight = 0;
    // Product of the canvas groups above.
    float alpha = 1.f;
    // The visible part of the screen (y up) and whether a mask narrowed it.
    Rect clip{};
    bool clipped = false;
    UiMesh mesh;

    RectF ToDraw(const Rect& r) const {
        return {r.x, static_cast<float>(screenHeight) - r.y - r.height, r.width, r.height};
    }
};

// Anything the canvas draws: an image or a text. It takes touches inside its rectangle unless
// raycastTarget is off.
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    BlendMode blendMode = BlendMode::Alpha;
    // Multiplied into the colour by the control that owns this graphic (a button's press tint),
    // so that the colour itself stays what the scene or game code set.
    Color tint = Color::White();

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    RectTransform& rectTransform() const { return RectTransform::Of(gameObject()); }

    virtual void Draw(UiDrawContext& ctx, const RectPlacement& placement) = 0;
    virtual bool HitTest(Vector2 screenPoint, const RectPlacement& placement) const {
        return placement.ScreenRect().Contains(screenPoint);
    }

protected:
    void Awake() override { RectTransform::Of(gameObject()); }
    // Colour × tint × the groups' alpha.
    Color FinalColor(const UiDrawContext& ctx) const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * ctx.alpha};
    }
};

}  // namespace Engine

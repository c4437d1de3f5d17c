#pragma once
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/ui/graphic.h"

namespace Engine {

class SceneObject;

// One solid of a model: a box in the model's space (x right, y up, z forward), coloured from
// `bottom` at its lowest face to `top` at its highest; a solid glowing 0.5 or more is a light:
// lit from within, whatever side it turns to.
struct ModelBox {
    Vector3 size{1, 1, 1};
    Vector3 position{};
    Quaternion rotation = Quaternion::Identity();
    Color bottom = Color::White();
    Color top = Color::White();
    float glow = 0.f;
};

// A small 3D model drawn inside a UI rectangle: its boxes turned by a turntable's rotation,
// seen a little from above in perspective, lit from the upper left, hidden faces culled and the
// rest painted back to front. The model is scaled to fill its rectangle whatever its own size,
// so a shop can show any gun at the size of its stage.
class ModelView final : public Graphic {
public:
    ModelView() { raycastTarget = false; }

    std::vector<ModelBox> boxes;
    // Whose local rotation turns the model; the object's own when unset.
    Ref<SceneObject> turntable;
    // Degrees the view looks down on the model.
    float tilt = 16.f;
    // The share of the rectangle's smaller side the model's widest extent fills.
    float fill = 0.9f;

    void Draw(UiDrawContext& ctx, const RectPlacement& placement) override;
    bool HitTest(Vector2, const RectPlacement&) const override { return false; }
    // Faces drawn by the last Draw (tests check that the model was seen).
    int LastFaceCount() const { return lastFaces; }

private:
    struct Face {
        Vector2 corners[4];
        Color colors[4];
        float depth;
    };
    std::vector<Face> faces;
    int lastFaces = 0;
};

}  // namespace Engine

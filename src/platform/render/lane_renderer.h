#pragma once
#include "platform/core/ref.h"
#include "platform/render/renderer.h"

namespace Engine {

// The play field's lane in perspective: a floor of triangle strips from nearY to farY, neon
// rails along its edges, faint column lines, bars that scroll down the lane with the tiles, a
// glowing hit line and, optionally, a grid on the ground beside it. The floor runs from the
// material's color at the near end to color2 at the far end. Drawn on the ground plane z = 0 of
// the object's position; the lane runs along world y.
class LaneRenderer : public Renderer {
public:
    LaneRenderer() { sortingOrder = -10; }

    float width = 1.3f;
    float nearY = -1.5f;  // relative to the object
    float farY = 60.f;
    int segments = 40;  // strips along the lane

    Color railColor = Color::Hex(0x3ee8ff);
    float railWidth = 0.03f;
    float railGlowWidth = 0.22f;
    int columns = 3;  // lanes between the rails, split by faint lines
    Color columnColor = Color::Hex(0x3ee8ff, 0.22f);

    // Bars across the floor; they move with scrollWith (the lane container) so they keep pace
    // with the tiles, plus scrollSpeed units per second, plus scrollOffset.
    float barSpacing = 1.f;
    float barWidth = 0.035f;
    Color barColor = Color::Hex(0x8a4dff, 0.35f);
    Ref<SceneObject> scrollWith;
    float scrollSpeed = 0.f;
    float scrollOffset = 0.f;

    float hitLineY = 0.f;
    float hitLineWidth = 0.035f;
    float hitLineGlowWidth = 0.32f;
    Color hitLineColor = Color::Hex(0xff3df5);

    // Grid lines on the ground beside the lane; alpha 0 leaves the ground bare.
    Color gridColor = Color::Hex(0x8a4dff, 0.28f);
    float gridSpacing = 0.8f;
    int gridLines = 6;  // on each side

    // A soft light where the lane meets the horizon; alpha 0 turns it off.
    Color horizonColor = Color::Hex(0xff3df5, 0.55f);

    // Brightens the hit line for a moment (a shot, a beat).
    void Flash(float amount = 1.f) { flash = std::max(flash, amount); }
    float CurrentScroll() const;

    void Draw(RenderContext& context) override;
    Vector3 SortPoint() const override;

protected:
    void Update() override;

private:
    void DrawFloor(RenderContext& ctx, Vector3 origin, float scroll);
    void DrawLines(RenderContext& ctx, Vector3 origin, float scroll);

    float autoScroll = 0.f;
    float flash = 0.f;
};

}  // namespace Engine

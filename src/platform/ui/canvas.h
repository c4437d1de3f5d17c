#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace Engine {

// How the reference size maps onto the window.
enum class ScreenMatchMode {
    // The whole reference rectangle stays visible: the canvas grows along the window's longer
    // side (a 9:19.5 phone gets extra room above and below, a 3:4 tablet left and right), and
    // stretched anchors follow the real edges.
    Expand,
    // The reference rectangle fills the window; parts of it fall outside along one side.
    Shrink,
    // Blends between matching the width (0) and the height (1) on a logarithmic scale.
    MatchWidthOrHeight,
};

// The root of a screen-space UI. Its rectangle is the window measured in canvas units; one unit
// is scaleFactor() output pixels. Canvases draw in the UI pass in ascending sortingOrder (equal
// orders in the order they were enabled) and the highest one takes touches first. A canvas
// under another canvas only groups its children; the outer one places and draws them.
class Canvas final : public Component {
public:
    Vector2 referenceResolution{1080.f, 1920.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.f;
    int sortingOrder = 0;

    static float ComputeScaleFactor(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match);

    // Output pixels per canvas unit for the current screen.
    float scaleFactor() const;
    // The canvas in its own units (the window divided by the scale factor).
    Vector2 size() const;
    bool isRootCanvas() const;
    RectTransform& rectTransform() const { return *rt; }
    RectPlacement RootPlacement() const;

    // The enabled root canvases in drawing order (lowest sortingOrder first).
    static std::vector<Canvas*> ActiveCanvases();
    // The same into out, replacing what it held: the per-frame callers keep one list and reuse it.
    static void ActiveCanvases(std::vector<Canvas*>& out);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    RectTransform* rt = nullptr;
    uint64_t enableSerial = 0;
};

}  // namespace Engine

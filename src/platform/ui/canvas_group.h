#pragma once
#include "platform/core/component.h"

namespace Engine {

// Fades, disables or makes touch-transparent a whole subtree of the UI. Groups multiply down
// the hierarchy. A subtree whose combined alpha is zero takes no touches either, so a faded-out
// panel never swallows presses meant for what lies beneath it.
class CanvasGroup final : public Component {
public:
    float alpha = 1.f;
    // False: the controls below ignore presses (they still block them, as disabled controls do).
    bool interactable = true;
    // False: touches pass through the whole subtree.
    bool blocksRaycasts = true;
};

}  // namespace Engine

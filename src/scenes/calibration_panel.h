#pragma once

namespace Engine {
class SceneObject;
}
class UIController;

// The latency calibration panel on canvas (one of the UI controller's persistent canvases):
// the lane with its check line and test tiles, the offset with plus and minus, start, play,
// "Tap along" and OK, wired to its MusicAdjustment component and handed to the controller as
// musicAdjustmentPanel. Built inactive.
void BuildCalibrationPanel(Engine::SceneObject& canvas, UIController& ui);

#pragma once

namespace Engine {

// The output size in pixels: the open display's drawable area, or a simulated size when nothing
// draws (pure simulation and most tests).
class Screen {
public:
    static int width();
    static int height();
    // The size reported while no display is open; 1080 × 1920 unless set.
    static void SetSimulatedSize(int w, int h);
};

}  // namespace Engine

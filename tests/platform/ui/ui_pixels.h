#pragma once
#include <cstdint>
#include <vector>

#include "platform/backend/display.h"

// The drawn frame's pixels, for tests that check where something landed.
struct FramePixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    bool Read() { return Engine::Display::ReadPixels(rgba, width, height); }
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    int Brightness(int x, int y) const {
        const uint8_t* p = At(x, y);
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Bounding box (y down) of pixels brighter than a threshold; false when there are none.
    bool LitBox(int threshold, int& x0, int& y0, int& x1, int& y1) const {
        x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Brightness(x, y) > threshold) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        return x1 >= 0;
    }
};

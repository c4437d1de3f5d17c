#pragma once

// Which star band a progress value falls in, for a bar of this maximum: 0 below a third, 1 from
// a third, 2 from two thirds, 3 for a full bar. The bands are tested in this order with
// single-precision bounds, so the last percent before the end still counts as the second band
// and the third mark comes only with a full bar. A bar without length (a song whose audio could
// not be read) earns nothing, where the bounds alone would hand it all three marks at once.
inline int StarBand(float value, float maximum) {
    if (!(maximum > 0.f)) return 0;
    const float third = maximum / 3.f;
    const float twoThirds = (maximum + maximum) / 3.f;
    const float almostFull = maximum * 99.f / 100.f;
    if (value >= third && value < twoThirds) return 1;
    if (value >= twoThirds && value < maximum) return 2;
    if (value >= almostFull) return 3;
    return 0;
}

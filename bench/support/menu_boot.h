#pragma once

// The game headless at width x height, booted as far as its menu with the managers a round needs
// (not the ad, service or share stand-ins), then stepped `menuFrames` frames: where the drawn-frame
// benchmarks start. False when the display cannot open (the world is up either way).
bool BootHeadlessMenu(int width, int height, int menuFrames);

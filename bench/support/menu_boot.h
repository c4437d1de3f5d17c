#pragma once
#include <functional>

// Registers scene 0 as `name`: the managers a menu and a round need (save data, game state, audio,
// the main-thread queue; not the ad, service or share stand-ins), the round's outcome panels, then
// `then` (the settings panel, the intro). For headless tests and benchmarks.
void RegisterHeadlessBoot(const char* name, std::function<void()> then);

// The game headless at width x height, booted as far as its menu with the managers a round needs
// (not the ad, service or share stand-ins), then stepped `menuFrames` frames: where the drawn-frame
// benchmarks start. False when the display cannot open (the world is up either way).
bool BootHeadlessMenu(int width, int height, int menuFrames);

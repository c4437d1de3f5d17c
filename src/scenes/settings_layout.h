#pragma once

namespace Engine {
class SceneObject;
}

class Settings;

// Sorting order of the settings' own canvas (the sensitivity panel): over the HUD and the pause
// panel it is opened from, under the loading cover.
constexpr int kSettingsSortingOrder = 60;

// The persistent settings with the sensitivity panel on their own canvas. The boot flow calls it
// once per run after the audio manager, the game state manager and the UI controller exist; a
// later call returns the settings already there.
Settings& BuildSettings();

// The menu's settings tab inside `panel`: switches, volume sliders and the buttons, bound to the
// settings, which take the controls over and show their state at once.
void BuildSettingsTab(Engine::SceneObject& panel, Settings& settings);

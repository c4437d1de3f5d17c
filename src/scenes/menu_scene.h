#pragma once

class MenuScreen;

// Sorting order of the menu's canvas: under the persistent outcome panels and notice (50) and the
// loading cover (100) of the UI controller.
constexpr int kMenuSortingOrder = 20;
// The menu's panels that also open over the round's outcome panels (the not-enough-coins panel):
// above those (50), under the loading cover (100).
constexpr int kMenuDialogSortingOrder = 60;

// The menu side of the persistent UI controller (menu screen, coin display, the three song lists
// with their tabs, the not-enough-coins panel) on a root that survives scene loads. The first
// call builds it and hands the UI controller its menu panels; later calls return it.
MenuScreen& BuildMenuScreen();

// Scene 1: builds the menu screen if this run has none yet, then the scene's own Menu component.
// The persistent managers (SaveData, GameManager, AudioManager, the UI controller) must exist.
void BuildMenuScene();
// Registers BuildMenuScene as scene 1, with a preparation step that loads the menu's pictures.
void RegisterMenuScene();

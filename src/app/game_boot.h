#pragma once

// The managers that live for the whole run (save data before the game state manager, which
// reads what it wrote), created once on objects that survive scene loads.
void CreatePersistentManagers();

// Registers the intro (0), menu (1) and play (2) scenes. The intro creates the persistent
// managers the first time it is built.
void RegisterGameScenes();

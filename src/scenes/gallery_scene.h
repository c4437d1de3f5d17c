#pragma once

// The widget gallery (`--scene gallery`): one screen with every UI control and effect of the
// toolkit in the game's look, for reviews and screenshots. Builds into the active scene.
void BuildGalleryScene();

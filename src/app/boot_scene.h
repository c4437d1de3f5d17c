#pragma once

// The first scene until the game's own scenes take over.
void RegisterBootScene();

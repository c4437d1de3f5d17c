#pragma once

// Scene 0: the title, the tagline and the loading bar with "Loading... N%", driven by the Intro
// component, which loads the menu after three seconds. The persistent managers belong in this
// scene too; the boot flow creates them before or after calling this (SaveData first).
void BuildIntroScene();
// Starts decoding the intro's full-screen picture while the window opens (a large PNG, most of
// the first frame's work otherwise).
void PrefetchIntroScene();
// Registers BuildIntroScene alone as scene 0.
void RegisterIntroScene();

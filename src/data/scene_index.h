#pragma once

// Build indices of the game's scenes, in load order.
enum class SceneIndex {
    Intro = 0,
    Menu = 1,
    Play = 2,
};

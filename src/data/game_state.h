#pragma once

// State of the current round. Pausing and WaitingContinue are never entered: a pause or a
// continue offer stops the lane through the chart player's speed and leaves the state at Playing.
enum class GameState {
    None = 0,
    ReadyPlay = 1,
    Playing = 2,
    Pausing = 3,
    WaitingContinue = 4,
    Win = 5,
    Lose = 6,
};

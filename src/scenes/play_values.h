#pragma once

// Scene values of the play scene.
//
// Timing. The lane container starts at y 0 and falls `speed` units per second of game time from
// Play on, and the music plays at `pitch` = speed / baseSpeed, so after t seconds the lane has
// travelled exactly as far as the music has played (in lane units). A chart tile sits at local
// y = startPos + musicAdjustment + baseSpeed × noteTime, so its world y is startPos + noteTime −
// travelled. Both the tile's collider and the check box's top face are thin slabs measured from
// their centres: the tile's front edge is kTileHalf below its centre and the check box's top face
// kHitHalf above the hit line at y 0. The front edge meets the face when world y = kHitHalf +
// kTileHalf, which is startPos: the moment the music reaches the note.
namespace PlayValues {
// Lane units per second of song. Two keeps tiles 0.15 s apart (the shortest gap of the hardest
// charts) a tile's depth clear of each other on screen, in hard mode too, since hard mode plays
// the same lane faster.
constexpr float baseSpeed = 2.f;
// An endless pass speeds up by 0.2 of the normal speed.
constexpr float speedPlus = 0.2f * baseSpeed;
constexpr float kHitHalf = 0.01f;
constexpr float kTileHalf = 0.01f;
constexpr float startPos = kHitHalf + kTileHalf;
// The check box reaches this far below the hit line, so a tile placed already past the line
// (many notes inside one long frame) still counts as entering at the next physics step.
constexpr float kHitDepth = 8.f;
// Half the width the check box spans; the lane itself is at most 1.3 wide.
constexpr float kHitHalfWidth = 2.f;

// After the song: the end marker stops the music and the lane dashes through the coin run.
constexpr float coinSpeed = 3.f;
constexpr float coinDistant = 1.5f;
constexpr int kCoins = 12;
constexpr float kCoinSpacing = 0.45f;
constexpr float kCoinSwing = 0.22f;

// Visible tiles.
constexpr float kTileWidth = 0.22f;
constexpr float kTileDepth = 0.16f;
constexpr float kTileHeight = 0.09f;
// Tail length of the long kinds 1 to 4, a little under the hold their kind stands for, so a tail
// never reaches the next note.
constexpr float kLongTail[4] = {0.44f * baseSpeed, 0.64f * baseSpeed, 0.88f * baseSpeed, 1.2f * baseSpeed};
// The pool of light under a tile, no deeper than the lane between two tiles 0.15 s apart.
constexpr float kTileGlowDepth = kTileDepth * 1.6f;

// Start-up pool sizes: at most five chart tiles are ahead, one more may wait while an endless pass
// resets, and a tile that arrives is back in its pool before its next note is placed.
constexpr int kSinglePool = 8;
constexpr int kLongPool = 6;
constexpr int kInvisiblePool = 6;
constexpr int kEndPool = 1;
constexpr int kNextPool = 2;
constexpr int kCoinRunPool = 2;
constexpr int kTrailPool = 4;

// Scenery.
constexpr float kParalaxSpeed = 90.f;  // reference pixels per second
constexpr float kTrailTime = 1.4f;
}  // namespace PlayValues

#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/core/math.h"

// The player's accessibility choices: a palette for colour-blind vision, fewer flashes, and a
// larger text size. Each is kept in the preference store and takes effect at once: whatever
// shows a colour that carries meaning asks for it here and looks at Version() to notice a
// change.
namespace Access {

enum class Vision { Off = 0, Deuteranopia = 1, Protanopia = 2, Tritanopia = 3 };
constexpr int kVisionCount = 4;

// Colours that carry meaning in a round and after it.
enum class Meaning {
    Perfect,
    Great,
    Good,
    Miss,
    // The red frame of a miss (the damage frame).
    Danger,
    // A life left and a life lost (the heart's tint).
    LifeLeft,
    LifeLost,
    // The outcome panels' aim histogram: a bar of hits, a bar at the lane's edge, an empty bar.
    AimHit,
    AimEdge,
    Count
};
constexpr int kMeaningCount = static_cast<int>(Meaning::Count);

struct Palette {
    std::array<Engine::Color, kMeaningCount> colours;
    // The tile variants of every skin as the stars light up (the first star, the second, the
    // third): the two colours of each face. Only used when recolourTiles is set; otherwise each
    // skin keeps its own colours.
    std::array<std::array<Engine::Color, 2>, 3> tileVariant;
    bool recolourTiles = false;

    Engine::Color operator[](Meaning m) const { return colours[static_cast<size_t>(m)]; }
};

const Palette& PaletteOf(Vision v);
std::string_view VisionName(Vision v);  // "Off", "Deuteranopia", ...

Vision CurrentVision();
void SetVision(Vision v);
// The current palette's colour for a meaning.
Engine::Color Colour(Meaning m);
// The colour of judgement 0 perfect, 1 great, 2 good, 3 miss.
Engine::Color Judgement(int judgement);

bool ReduceFlashing();
void SetReduceFlashing(bool on);

// 100, 125 or 150.
int TextPercent();
void SetTextPercent(int percent);
constexpr std::array<int, 3> kTextPercents{100, 125, 150};

// Changes with every setting above, so a view can re-colour itself when it sees a new value.
uint32_t Version();

// Reads the stored choices (the first call of any getter does it too) and applies the text size.
void Load();

}  // namespace Access

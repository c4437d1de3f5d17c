/*
 * Holds the player's accessibility choices (colour vision, reduced flashing, text size) in one
 * shared State and answers which colours to draw with. The state is read from Prefs on first use,
 * through Loaded, so callers need no set order and Load merely does it early. Setters write to
 * Prefs each time, but raise the version only on a real change, so that users of the colours or
 * text can compare Version() and refresh. Text size is also passed on to Engine::Text as a global
 * scale.
 */
#include "data/access.h"

#include <algorithm>

#include "data/save_keys.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/prefs.h"
#include "platform/ui/text.h"

namespace Access {
namespace {

using Engine::Color;

// Ordered as Meaning: perfect, great, good, miss, danger, life left, life lost, aim hit, aim edge.
// The game's own look: cyan, magenta, gold, red.
const Palette kOff{{Color::Hex(0x38f6ff), Color::Hex(0xff4fd8), Color::Hex(0xffd23f), Color::Hex(0xff3b6b),
                    Color::Hex(0xff3b6b), Color::White(), Color::Hex(0x3a3f6e, 0.55f), Color::Hex(0x38f6ff),
                    Color::Hex(0xff3b6b)},
                   {},
                   false};
// Red-green (deuteranopia and protanopia): the Okabe-Ito set, which keeps blue against yellow and
// separates the rest by lightness. Sky blue, bluish green, yellow, vermillion. A lost life fades
// much further than in the game's own look, so left and lost differ in lightness, not hue.
const Palette kRedGreen{{Color::Hex(0x56b4e9), Color::Hex(0x009e73), Color::Hex(0xf0e442), Color::Hex(0xd55e00),
                         Color::Hex(0xd55e00), Color::White(), Color::Hex(0x2a2d4a, 0.45f), Color::Hex(0x56b4e9),
                         Color::Hex(0xe69f00)},
                        {{{Color::Hex(0x7cc8f0), Color::Hex(0x3a9ad9)},
                          {Color::Hex(0xf0e442), Color::Hex(0xe69f00)},
                          {Color::Hex(0xffffff), Color::Hex(0xf0e442)}}},
                        true};
// Blue-yellow (tritanopia): no blue against yellow or green against blue; teal, pink, white, red.
const Palette kTritan{{Color::Hex(0x00e5c0), Color::Hex(0xff80c0), Color::Hex(0xf5f5f5), Color::Hex(0xff3030),
                       Color::Hex(0xff3030), Color::White(), Color::Hex(0x2a2d4a, 0.45f), Color::Hex(0x00e5c0),
                       Color::Hex(0xff3030)},
                      {{{Color::Hex(0x00e5c0), Color::Hex(0x008f7a)},
                        {Color::Hex(0xff80c0), Color::Hex(0xd0307f)},
                        {Color::Hex(0xffffff), Color::Hex(0xff3030)}}},
                      true};

// version starts at 1, so a caller whose remembered number starts at 0 sees a change at its first
// comparison.
struct State {
    bool loaded = false;
    Vision vision = Vision::Off;
    bool reduceFlashing = false;
    int textPercent = 100;
    uint32_t version = 1;
};
// Built on the first call, so it is ready even if other static initialisers run before this
// file's.
State& S() {
    static State s;
    return s;
}
// Exists for its side effect of registering the reset at startup. The reset clears loaded, so the
// next access reads Prefs again; the text scale lives outside State and has to be put back
// separately.
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] {
    S() = State{};
    Engine::Text::SetGlobalScale(1.f);
});

// Takes any number to one of the offered sizes. The comparison is strict, so on a tie the size
// listed first wins: with steps of 100 and 120, 110 gives whichever comes earlier.
int NearestTextPercent(int p) {
    int best = kTextPercents[0];
    for (int c : kTextPercents)
        if (std::abs(c - p) < std::abs(best - p)) best = c;
    return best;
}

void ApplyText() {
    Engine::Text::SetGlobalScale(static_cast<float>(S().textPercent) / 100.f);
}

State& Loaded() {
    State& s = S();
    if (s.loaded) return s;
    // Set before the work below, so a call back into these functions from there would not load a
    // second time.
    s.loaded = true;
    const int v = Engine::Prefs::GetInt(SaveKeys::colourVision);
    // Checked before the cast, so vision always holds one of the listed values. The bad number
    // stays in Prefs until SetVision is called.
    if (v >= 0 && v < kVisionCount) {
        s.vision = static_cast<Vision>(v);
    } else {
        Engine::Log::Warningf("access: stored colour vision {} is not one of 0 to 3; using off", v);
        s.vision = Vision::Off;
    }
    s.reduceFlashing = Engine::Prefs::GetInt(SaveKeys::reduceFlashing) == 1;
    const int t = Engine::Prefs::GetInt(SaveKeys::textSize);
    // A stored 0 means no size was chosen: it becomes 100 without a warning, not the smallest
    // step.
    s.textPercent = t == 0 ? 100 : NearestTextPercent(t);
    if (t != 0 && t != s.textPercent) Engine::Log::Warningf("access: stored text size {} read as {}", t, s.textPercent);
    ApplyText();
    return s;
}

}  // namespace

const Palette& PaletteOf(Vision v) {
    switch (v) {
        case Vision::Deuteranopia:
        case Vision::Protanopia: return kRedGreen;
        case Vision::Tritanopia: return kTritan;
        case Vision::Off: break;
    }
    return kOff;
}

std::string_view VisionName(Vision v) {
    switch (v) {
        case Vision::Deuteranopia: return "Deuteranopia";
        case Vision::Protanopia: return "Protanopia";
        case Vision::Tritanopia: return "Tritanopia";
        case Vision::Off: break;
    }
    return "Off";
}

void Load() { Loaded(); }

Vision CurrentVision() { return Loaded().vision; }

void SetVision(Vision v) {
    State& s = Loaded();
    const int i = std::clamp(static_cast<int>(v), 0, kVisionCount - 1);
    // Written before the test for a change. If Prefs holds 9, it was read as Off, and choosing Off
    // must still replace the 9 although the state stays the same.
    Engine::Prefs::SetInt(SaveKeys::colourVision, i);
    if (s.vision == static_cast<Vision>(i)) return;
    s.vision = static_cast<Vision>(i);
    ++s.version;
}

Color Colour(Meaning m) { return PaletteOf(CurrentVision())[m]; }

Color Judgement(int judgement) {
    static constexpr Meaning kOrder[4] = {Meaning::Perfect, Meaning::Great, Meaning::Good, Meaning::Miss};
    // 0 is the best judgement and 3 a miss; numbers outside are pulled in, so 7 gets the miss
    // colour and -1 the perfect one.
    return Colour(kOrder[std::clamp(judgement, 0, 3)]);
}

bool ReduceFlashing() { return Loaded().reduceFlashing; }

void SetReduceFlashing(bool on) {
    State& s = Loaded();
    Engine::Prefs::SetInt(SaveKeys::reduceFlashing, on ? 1 : 0);
    if (s.reduceFlashing == on) return;
    s.reduceFlashing = on;
    ++s.version;
}

int TextPercent() { return Loaded().textPercent; }

void SetTextPercent(int percent) {
    State& s = Loaded();
    const int p = NearestTextPercent(percent);
    // Stores the size actually used, not the one asked for, so the next load finds a listed value
    // and does not warn.
    Engine::Prefs::SetInt(SaveKeys::textSize, p);
    if (s.textPercent == p) return;
    s.textPercent = p;
    ApplyText();
    ++s.version;
}

uint32_t Version() { return Loaded().version; }

}  // namespace Access

#pragma once

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace Songs {

// Seven-note modes as semitone offsets from the tonic.
struct Scale {
    std::array<int, 7> steps{0, 2, 4, 5, 7, 9, 11};

    static Scale Named(const std::string& name) {
        if (name == "major") return {{0, 2, 4, 5, 7, 9, 11}};
        if (name == "minor") return {{0, 2, 3, 5, 7, 8, 10}};
        if (name == "dorian") return {{0, 2, 3, 5, 7, 9, 10}};
        if (name == "mixolydian") return {{0, 2, 4, 5, 7, 9, 10}};
        if (name == "lydian") return {{0, 2, 4, 6, 7, 9, 11}};
        if (name == "phrygian") return {{0, 1, 3, 5, 7, 8, 10}};
        if (name == "harmonic") return {{0, 2, 3, 5, 7, 8, 11}};
        throw std::runtime_error("unknown scale '" + name + "'");
    }

    // Semitones above the tonic of a scale degree; degrees run past the octave
    // in both directions.
    int Semitones(int degree) const {
        const int octave = static_cast<int>(std::floor(degree / 7.0));
        const int idx = degree - octave * 7;
        return octave * 12 + steps[static_cast<size_t>(idx)];
    }
};

struct Chord {
    int degree = 0;  // root as a scale degree, 0 = tonic
    bool seventh = false;

    // Scale degrees of the chord tones within one octave of the root.
    std::vector<int> Tones() const {
        std::vector<int> t{degree, degree + 2, degree + 4};
        if (seventh) t.push_back(degree + 6);
        return t;
    }
    bool Contains(int anyDegree) const {
        for (int t : Tones())
            if (((anyDegree - t) % 7 + 7) % 7 == 0) return true;
        return false;
    }
};

// Roman numerals (case ignored, "7" suffix for a seventh chord).
inline Chord ParseChord(std::string text) {
    Chord c;
    if (!text.empty() && text.back() == '7') {
        c.seventh = true;
        text.pop_back();
    }
    for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    static const std::array<const char*, 7> kNumerals = {"I", "II", "III", "IV", "V", "VI", "VII"};
    for (size_t i = 0; i < kNumerals.size(); ++i)
        if (text == kNumerals[i]) {
            c.degree = static_cast<int>(i);
            return c;
        }
    throw std::runtime_error("unknown chord '" + text + "'");
}

inline int PitchClass(const std::string& name) {
    static const std::array<const char*, 12> kNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<int>(i);
    if (name.size() == 2 && name[1] == 'b') return (PitchClass(std::string(1, name[0])) + 11) % 12;
    throw std::runtime_error("unknown key '" + name + "'");
}

}  // namespace Songs

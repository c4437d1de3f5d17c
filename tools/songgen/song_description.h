#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "songgen/music_theory.h"

namespace Songs {

enum class SectionKind { Intro, Verse, Build, Chorus, Break, Outro };

struct Section {
    SectionKind kind = SectionKind::Verse;
    int startBar = 0;
    int bars = 8;
};

// One song as written in assets/content/songs.json.
struct SongDescription {
    std::string key;
    std::string title;
    std::string artist;
    std::string style;
    double bpm = 120.0;
    int tonic = 9;  // pitch class
    Scale scale;
    uint64_t seed = 1;
    int chordBars = 1;  // bars per chord
    int level = 1;      // difficulty, 1 to 10
    // The chorus hook: one character per sixteenth over two bars; '0'-'9' scale degrees above
    // the tonic, 'a'-'d' one to four below, '-' holds, '.' rests.
    std::string hook;
    std::string verseHook;  // the verse's own idea, same notation; derived from the hook when empty
    int lastChorusLift = 0;  // semitones the last chorus is raised
    std::vector<Chord> verse, chorus, breakdown;
    std::vector<Section> form;

    int TotalBars() const { return form.empty() ? 0 : form.back().startBar + form.back().bars; }
};

// Reads every song; throws std::runtime_error naming the song and field at fault.
std::vector<SongDescription> LoadSongDescriptions(const std::string& path);

const char* SectionName(SectionKind kind);

}  // namespace Songs

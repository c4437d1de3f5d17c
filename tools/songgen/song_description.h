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
    int price = 0;
    int chordBars = 1;  // bars per chord
    std::vector<Chord> verse, chorus, breakdown;
    std::vector<Section> form;

    int TotalBars() const { return form.empty() ? 0 : form.back().startBar + form.back().bars; }
};

// Reads every song; throws std::runtime_error naming the song and field at fault.
std::vector<SongDescription> LoadSongDescriptions(const std::string& path);

const char* SectionName(SectionKind kind);

}  // namespace Songs

/*
 * Reads the song list from a JSON file and turns it into checked SongDescription values.
 * LoadSongDescriptions walks the songs array, hands form and chord text to the small parsers, and
 * checks tempo, level and hook notation itself. The parsers throw without knowing which song they
 * serve; the loader catches that and puts the song's key in front. One bad song stops the whole
 * load, so no partial list is returned.
 */
#include "songgen/song_description.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <cctype>
#include <sstream>

namespace Songs {
namespace {

// Names must match exactly, in lower case; SectionName gives the same spellings back.
SectionKind ParseSectionKind(const std::string& name) {
    if (name == "intro") return SectionKind::Intro;
    if (name == "verse") return SectionKind::Verse;
    if (name == "build") return SectionKind::Build;
    if (name == "chorus") return SectionKind::Chorus;
    if (name == "break") return SectionKind::Break;
    if (name == "outro") return SectionKind::Outro;
    throw std::runtime_error("unknown section '" + name + "'");
}

std::vector<Chord> ParseProgression(const nlohmann::json& j) {
    std::vector<Chord> out;
    for (const auto& c : j) out.push_back(ParseChord(c.get<std::string>()));
    if (out.empty()) throw std::runtime_error("empty chord progression");
    return out;
}

// "intro:4 verse:16 ..." in bars.
std::vector<Section> ParseForm(const std::string& text) {
    std::vector<Section> out;
    std::istringstream in(text);
    std::string item;
    int bar = 0;
    while (in >> item) {
        const auto colon = item.find(':');
        if (colon == std::string::npos) throw std::runtime_error("form item '" + item + "' lacks ':bars'");
        Section s;
        s.kind = ParseSectionKind(item.substr(0, colon));
        // std::stoi throws when no number follows the colon, and the loader reports that like its
        // other errors.
        s.bars = std::stoi(item.substr(colon + 1));
        if (s.bars <= 0 || s.bars % 2 != 0) throw std::runtime_error("section bars must be even: " + item);
        // Sections lie end to end: "intro:4 verse:16" gives start bars 0 and 4, and a third
        // section would start at 20. TotalBars relies on this, as it looks only at the last
        // section.
        s.startBar = bar;
        bar += s.bars;
        out.push_back(s);
    }
    if (out.size() < 3) throw std::runtime_error("form needs at least three sections");
    return out;
}

}  // namespace

const char* SectionName(SectionKind kind) {
    switch (kind) {
    case SectionKind::Intro: return "intro";
    case SectionKind::Verse: return "verse";
    case SectionKind::Build: return "build";
    case SectionKind::Chorus: return "chorus";
    case SectionKind::Break: return "break";
    case SectionKind::Outro: return "outro";
    }
    return "?";
}

std::vector<SongDescription> LoadSongDescriptions(const std::string& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot open " + path);
    const nlohmann::json root = nlohmann::json::parse(file);
    std::vector<SongDescription> songs;
    for (const auto& j : root.at("songs")) {
        SongDescription d;
        // Read before the try block, because the handler needs the key to name the song.
        d.key = j.at("key").get<std::string>();
        try {
            d.title = j.at("title").get<std::string>();
            d.artist = j.at("artist").get<std::string>();
            d.style = j.at("style").get<std::string>();
            d.bpm = j.at("bpm").get<double>();
            d.tonic = PitchClass(j.at("tonic").get<std::string>());
            d.scale = Scale::Named(j.at("scale").get<std::string>());
            d.seed = j.at("seed").get<uint64_t>();
            d.chordBars = j.value("chordBars", 1);
            d.level = j.at("level").get<int>();
            if (d.level < 1 || d.level > 10) throw std::runtime_error("level must be 1 to 10");
            d.hook = j.at("hook").get<std::string>();
            d.verseHook = j.value("verseHook", std::string());
            // Both hooks obey the same rules. A missing verseHook arrives as an empty string and
            // is skipped.
            for (const std::string* h : {&d.hook, &d.verseHook}) {
                if (h->empty()) continue;
                if (h->size() != 32) throw std::runtime_error("a hook is 32 sixteenths long");
                for (char c : *h)
                    if (!(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'd') || c == '-' || c == '.'))
                        throw std::runtime_error(std::string("hook holds '") + c + "'");
                // A hold on the first step would have no earlier note to extend.
                if (!std::isdigit(static_cast<unsigned char>((*h)[0])) && !((*h)[0] >= 'a' && (*h)[0] <= 'd'))
                    throw std::runtime_error("a hook starts on a note");
            }
            d.lastChorusLift = j.value("lastChorusLift", 0);
            d.verse = ParseProgression(j.at("verse"));
            d.chorus = ParseProgression(j.at("chorus"));
            // Needs d.verse to be parsed already, since a song without its own break chords reuses
            // them.
            d.breakdown = j.contains("break") ? ParseProgression(j.at("break")) : d.verse;
            d.form = ParseForm(j.at("form").get<std::string>());
        } catch (const std::exception& e) {
            throw std::runtime_error("song '" + d.key + "': " + e.what());
        }
        // Outside the try block, so it adds the song prefix itself; inside, the prefix would
        // appear twice.
        if (d.bpm < 60 || d.bpm > 200) throw std::runtime_error("song '" + d.key + "': bpm out of range");
        songs.push_back(std::move(d));
    }
    return songs;
}

}  // namespace Songs

#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// One chart list of a song record as it stood in the text, kept as numbers: the charts are
// nearly all of a song catalog, and building a JSON tree for them first would double the cost
// of loading it.
struct ChartListText {
    bool present = false;
    std::string notListKind;  // set when the field holds something other than a list
    std::vector<double> values;
    std::ptrdiff_t firstNonNumber = -1;
    std::string firstNonNumberKind;
    std::ptrdiff_t firstFraction = -1;  // first entry written as a fractional number
};

// One record of "songInfos": the chart lists as numbers, every other field as JSON.
struct SongRecordText {
    static constexpr std::array<const char*, 6> chartFields = {"note", "noteStart", "noteEnd",
                                                               "lengthOfNote", "spawnPosition", "typeSpawn"};
    std::string notObjectKind;  // set when the record is not an object
    nlohmann::json fields = nlohmann::json::object();
    std::array<ChartListText, 6> charts;

    const ChartListText& Chart(std::string_view field) const;
};

struct SongCatalogText {
    bool hasKey = false;   // "songInfos" is there
    std::string listKind;  // what it holds when it is not a list
    std::vector<SongRecordText> songs;
};

// Reads the text of a song catalog in one pass. Not JSON, or not one object: CatalogError.
SongCatalogText ParseSongCatalog(std::string_view text, const std::string& file);

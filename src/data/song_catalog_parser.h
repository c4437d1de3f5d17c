#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Where a value lies in the catalog's text.
struct TextSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// One chart list of a song record. The charts are nearly all of a song catalog's text: loading
// keeps only where each list lies (span) and reads its numbers when the song is first played;
// values and the entry markers hold them once read.
struct ChartListText {
    bool present = false;
    TextSpan span;            // length 0: not kept as text (the numbers are read already)
    std::string syntaxError;  // the list's text is not JSON
    std::string notListKind;  // set when the field holds something other than a list
    std::vector<double> values;
    std::ptrdiff_t firstNonNumber = -1;
    std::string firstNonNumberKind;
    std::ptrdiff_t firstFraction = -1;  // first entry written as a fractional number
};

// One record of "songInfos": the chart lists as spans (or numbers), every other field as JSON.
struct SongRecordText {
    static constexpr std::array<const char*, 6> chartFields = {"note", "noteStart", "noteEnd",
                                                               "lengthOfNote", "spawnPosition", "typeSpawn"};
    std::string notObjectKind;  // set when the record is not an object
    nlohmann::json fields = nlohmann::json::object();
    std::array<ChartListText, 6> charts;
};

// Where a catalog's charts are read from once its songs are played: the file as it was at start,
// or the text itself when it was given in memory.
struct CatalogSource {
    std::string file;  // named in messages
    bool inMemory = false;
    std::string text;  // inMemory only
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file's change time at start
    std::uint64_t inode = 0;
};

// Where one song's chart lies in its catalog.
struct SongChartSource {
    std::shared_ptr<const CatalogSource> catalog;
    std::string record;  // songInfos[3] "Neon Drive"
    std::array<TextSpan, 6> spans;
};

// The six chart lists' text of a song, read from its catalog. A file changed since start, or
// unreadable: false, with the problem said.
bool ReadChartText(const SongChartSource& source, std::array<std::string, 6>& lists, std::string& problem);

struct SongCatalogText {
    bool hasKey = false;   // "songInfos" is there
    std::string listKind;  // what it holds when it is not a list
    std::vector<SongRecordText> songs;
};

// Reads the text of a song catalog in one pass over it: the chart lists are passed over and kept as
// spans, every other field is read. Not JSON, or not one object: CatalogError. A fault inside a
// chart list is found when that list is read (ReadChartList).
SongCatalogText ParseSongCatalog(std::string_view text, const std::string& file);
// The same quick pass over an open file, read a piece at a time; nullopt when the pass cannot
// follow it (the caller then reads it whole and ParseSongCatalog names the fault).
std::optional<SongCatalogText> ScanSongCatalogFile(int fd);

// Reads one chart list from its text (one JSON value). A value that is not JSON sets syntaxError.
ChartListText ReadChartList(std::string_view text);

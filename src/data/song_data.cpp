#include <algorithm>
#include "data/song_data.h"

#include "data/kept_catalog.h"

#include <fmt/format.h>

#include <string>

#include <cmath>
#include <limits>

#include "data/catalog_error.h"
#include "data/catalog_reader.h"
#include "data/song_catalog_parser.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace {

// The ranges in which a round works; a record outside them is refused with the file, record and
// field named, like any other catalog error.
// A price no player can save up for in a lifetime of rounds; also keeps sums of prices far from
// overflowing an int.
constexpr int kMaxPrice = 1'000'000;
// Chart units are milliseconds of the song: at least one note's worth, at most an hour (a longer
// round is no round, and positions along the lane lose float precision beyond it).
constexpr int kMinNoteLength = 1;
constexpr int kMaxNoteLength = 3'600'000;
// A tile's sideways place in units of 0.9 of the lane's half-width: beyond ±1 no aim reaches it and
// the round can never be won.
constexpr float kMaxSpawnPosition = 1.f;
// Beats per minute of music anyone can dance to; the menu's equaliser and effects pulse with it.
constexpr float kMinBpm = 20.f;
constexpr float kMaxBpm = 400.f;

bool IsTileKind(int kind) {
    return (kind >= 0 && kind <= 4) || kind == 10;
}

std::string Entries(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

const ChartListText& ChartOrFail(const RecordReader& r, const SongRecordText& rec, const char* field) {
    const ChartListText& c = rec.Chart(field);
    if (!c.present) r.Fail(field, "missing");
    if (!c.notListKind.empty()) r.Fail(field, "must be a list, not " + c.notListKind);
    return c;
}

std::string Entry(const char* field, std::size_t i) {
    return fmt::format("{}[{}]", field, i);
}

std::vector<int> IntChart(const RecordReader& r, const SongRecordText& rec, const char* field) {
    const ChartListText& c = ChartOrFail(r, rec, field);
    std::vector<int> out;
    out.reserve(c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        const auto at = static_cast<std::ptrdiff_t>(i);
        if (at == c.firstNonNumber) r.Fail(Entry(field, i), "must be an integer, not " + c.firstNonNumberKind);
        if (at == c.firstFraction) r.Fail(Entry(field, i), "must be an integer, not a fractional number");
        const double v = c.values[i];
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            r.Fail(Entry(field, i), fmt::format("{:.0f} does not fit a 32-bit integer", v));
        out.push_back(static_cast<int>(v));
    }
    return out;
}

std::vector<float> FloatChart(const RecordReader& r, const SongRecordText& rec, const char* field) {
    const ChartListText& c = ChartOrFail(r, rec, field);
    std::vector<float> out;
    out.reserve(c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
        if (static_cast<std::ptrdiff_t>(i) == c.firstNonNumber)
            r.Fail(Entry(field, i), "must be a number, not " + c.firstNonNumberKind);
        const float f = static_cast<float>(c.values[i]);
        if (!std::isfinite(f)) r.Fail(Entry(field, i), "is too large for a 32-bit float");
        out.push_back(f);
    }
    return out;
}

SongInfo ReadSong(const SongRecordText& rec, const std::string& file, std::size_t position) {
    const std::string label = "songInfos[" + std::to_string(position) + "]";
    if (!rec.notObjectKind.empty()) throw CatalogError(file, label, "", "must be an object, not " + rec.notObjectKind);
    RecordReader r(rec.fields, file, label);
    SongInfo s;
    s.id = r.Int("id");
    if (s.id != static_cast<int>(position))
        r.Fail("id", fmt::format("is {}; it must equal the record's position {}", s.id, position));
    s.songName = r.Name("songName");
    r.NameRecord(s.songName);
    s.author = r.Name("author");
    s.audioClip = r.String("audioClip");
    s.coinsOpen = r.Int("coinsOpen");
    if (s.coinsOpen < 0) r.Fail("coinsOpen", fmt::format("is {}; a price cannot be negative", s.coinsOpen));
    r.CheckIn("coinsOpen", s.coinsOpen, 0, kMaxPrice, "a price a player can reach");
    s.songImage = r.String("songImage");
    s.bpm = r.FloatIn("bpm", kMinBpm, kMaxBpm, "the tempo of music");
    // Older catalogs carry no level; the entry then shows none.
    s.level = std::clamp(r.IntOr("level", 0), 0, 10);
    s.noteLength = r.Int("noteLength");
    // Starts are divided by it to place notes in the song.
    if (s.noteLength < 1) r.Fail("noteLength", fmt::format("is {}; it must be at least 1", s.noteLength));
    r.CheckIn("noteLength", s.noteLength, kMinNoteLength, kMaxNoteLength, "milliseconds, up to an hour");

    s.note = IntChart(r, rec, "note");
    const std::size_t n = s.note.size();
    if (n < SongData::minimumNotes)
        r.Fail("note", fmt::format("holds {} notes; a chart needs at least {} (a round opens with five tiles)", n,
                                   SongData::minimumNotes));
    s.noteStart = FloatChart(r, rec, "noteStart");
    s.noteEnd = FloatChart(r, rec, "noteEnd");
    s.lengthOfNote = FloatChart(r, rec, "lengthOfNote");
    s.spawnPosition = FloatChart(r, rec, "spawnPosition");
    s.typeSpawn = IntChart(r, rec, "typeSpawn");
    const auto needEntries = [&](const char* field, std::size_t have) {
        if (have < n) r.Fail(field, fmt::format("holds {} for {} notes; every note needs one", Entries(have), n));
    };
    needEntries("noteStart", s.noteStart.size());
    needEntries("spawnPosition", s.spawnPosition.size());
    needEntries("typeSpawn", s.typeSpawn.size());

    // The chart player lays tiles out in list order, so a start earlier than the one before
    // it would put a tile behind one already on the lane.
    for (std::size_t i = 0; i < s.noteStart.size(); ++i) {
        const float start = s.noteStart[i];
        if (start < 0.f || start > static_cast<float>(s.noteLength))
            r.Fail(fmt::format("noteStart[{}]", i),
                   fmt::format("is {}; starts lie between 0 and noteLength ({})", start, s.noteLength));
        if (i > 0 && start < s.noteStart[i - 1])
            r.Fail(fmt::format("noteStart[{}]", i),
                   fmt::format("is {}, earlier than noteStart[{}] ({}); starts must ascend", start, i - 1,
                               s.noteStart[i - 1]));
    }
    for (std::size_t i = 0; i < s.spawnPosition.size(); ++i)
        r.CheckIn(Entry("spawnPosition", i), s.spawnPosition[i], -kMaxSpawnPosition, kMaxSpawnPosition,
                  "the reach of the aim");
    for (std::size_t i = 0; i < s.typeSpawn.size(); ++i)
        if (!IsTileKind(s.typeSpawn[i]))
            r.Fail(fmt::format("typeSpawn[{}]", i),
                   fmt::format("is {}; the tile kinds are 0, 1, 2, 3, 4 and 10", s.typeSpawn[i]));
    return s;
}

}  // namespace

SongData& SongData::Instance() { return KeptCatalog<SongData>::Instance(); }
bool SongData::IsLoaded() { return KeptCatalog<SongData>::IsLoaded(); }
void SongData::Unload() { KeptCatalog<SongData>::Unload(); }

std::unique_ptr<SongData> SongData::Load(std::string_view name) {
    const CatalogText t = ReadCatalogFile(name);
    return FromText(t.text, t.file);
}

std::unique_ptr<SongData> SongData::FromText(std::string_view text, std::string_view fileName) {
    const std::string file(fileName);
    const SongCatalogText catalog = ParseSongCatalog(text, file);
    if (!catalog.hasKey) throw CatalogError(file, "songInfos", "", "missing");
    if (!catalog.listKind.empty())
        throw CatalogError(file, "songInfos", "", "must be a list, not " + catalog.listKind);
    if (catalog.songs.size() < minimumSongs)
        throw CatalogError(file, "songInfos", "",
                           fmt::format("holds {} songs; the game needs at least {}", catalog.songs.size(), minimumSongs));
    auto data = std::make_unique<SongData>();
    data->songInfos.reserve(catalog.songs.size());
    for (std::size_t i = 0; i < catalog.songs.size(); ++i)
        data->songInfos.push_back(ReadSong(catalog.songs[i], file, i));
    return data;
}

SongInfo* SongData::Find(int id) { return FindById(songInfos, id); }

const SongInfo* SongData::Find(int id) const { return FindById(songInfos, id); }

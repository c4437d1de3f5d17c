#include "data/song_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/kept_catalog.h"
#include "data/catalog_error.h"
#include "data/catalog_reader.h"
#include "data/song_catalog_parser.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"
#include "platform/storage/resources.h"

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

const ChartListText& ChartOrFail(const RecordReader& r, const ChartListText& c, const char* field) {
    if (!c.present) r.Fail(field, "missing");
    if (!c.notListKind.empty()) r.Fail(field, "must be a list, not " + c.notListKind);
    return c;
}

std::string Entry(const char* field, std::size_t i) {
    return fmt::format("{}[{}]", field, i);
}

std::vector<int> IntChart(const RecordReader& r, const ChartListText& c, const char* field) {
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

std::vector<float> FloatChart(const RecordReader& r, const ChartListText& c, const char* field) {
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

// The chart of a song from its six lists, with every rule a round relies on. Fills s only when
// all of it passes.
void ReadChart(SongInfo& out, const std::array<const ChartListText*, 6>& lists, const RecordReader& r) {
    const auto list = [&](const char* field) -> const ChartListText& {
        for (std::size_t k = 0; k < SongRecordText::chartFields.size(); ++k)
            if (std::string_view(field) == SongRecordText::chartFields[k]) return ChartOrFail(r, *lists[k], field);
        r.Fail(field, "missing");
    };
    SongInfo s;
    s.noteLength = out.noteLength;
    s.note = IntChart(r, list("note"), "note");
    const std::size_t n = s.note.size();
    if (n < SongData::minimumNotes)
        r.Fail("note", fmt::format("holds {} notes; a chart needs at least {} (a round opens with five tiles)", n,
                                   SongData::minimumNotes));
    s.noteStart = FloatChart(r, list("noteStart"), "noteStart");
    s.noteEnd = FloatChart(r, list("noteEnd"), "noteEnd");
    s.lengthOfNote = FloatChart(r, list("lengthOfNote"), "lengthOfNote");
    s.spawnPosition = FloatChart(r, list("spawnPosition"), "spawnPosition");
    s.typeSpawn = IntChart(r, list("typeSpawn"), "typeSpawn");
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
    out.note = std::move(s.note);
    out.noteStart = std::move(s.noteStart);
    out.noteEnd = std::move(s.noteEnd);
    out.lengthOfNote = std::move(s.lengthOfNote);
    out.spawnPosition = std::move(s.spawnPosition);
    out.typeSpawn = std::move(s.typeSpawn);
}

// The record's own fields, checked now; its chart lists must be there and be lists, and their
// contents are checked when the chart is read.
SongInfo ReadSong(const SongRecordText& rec, const std::string& file, std::size_t position, std::string& label) {
    label = "songInfos[" + std::to_string(position) + "]";
    if (!rec.notObjectKind.empty()) throw CatalogError(file, label, "", "must be an object, not " + rec.notObjectKind);
    RecordReader r(rec.fields, file, label);
    SongInfo s;
    s.id = r.Int("id");
    if (s.id != static_cast<int>(position))
        r.Fail("id", fmt::format("is {}; it must equal the record's position {}", s.id, position));
    s.songName = r.Name("songName");
    r.NameRecord(s.songName);
    label = r.record();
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
    for (std::size_t k = 0; k < SongRecordText::chartFields.size(); ++k)
        ChartOrFail(r, rec.charts[k], SongRecordText::chartFields[k]);
    return s;
}

// FNV-1a, 64 bits.
struct Hash64 {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void Add(const void* data, std::size_t size) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h ^= b[i];
            h *= 0x100000001b3ull;
        }
    }
    template <class T>
    void AddList(const std::vector<T>& v) {
        const std::uint64_t n = v.size();
        Add(&n, sizeof n);
        if (!v.empty()) Add(v.data(), v.size() * sizeof(T));
    }
};

std::uint64_t HashChartText(int noteLength, const std::array<std::string, 6>& lists) {
    Hash64 h;
    const std::int64_t length = noteLength;
    h.Add(&length, sizeof length);
    for (const std::string& t : lists) {
        const std::uint64_t n = t.size();
        h.Add(&n, sizeof n);
        h.Add(t.data(), t.size());
    }
    return h.h;
}

}  // namespace

SongData& SongData::Instance() { return KeptCatalog<SongData>::Instance(); }
bool SongData::IsLoaded() { return KeptCatalog<SongData>::IsLoaded(); }
void SongData::Unload() { KeptCatalog<SongData>::Unload(); }

std::unique_ptr<SongData> SongData::Load(std::string_view name) {
    // The quick way: one pass over the file, a piece at a time; the charts stay on disk.
    if (Engine::Resources::IsSafeName(name)) {
        if (const auto path = Engine::Resources::Find(name, {".json"})) {
            const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st {};
            if (fd >= 0 && ::fstat(fd, &st) == 0) {
                std::optional<SongCatalogText> catalog = ScanSongCatalogFile(fd);
                ::close(fd);
                if (catalog) {
                    auto source = std::make_shared<CatalogSource>();
                    source->file = path->string();
                    source->size = static_cast<std::uintmax_t>(st.st_size);
                    source->inode = static_cast<std::uint64_t>(st.st_ino);
                    source->modified = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
                    return FromCatalog(*catalog, std::move(source));
                }
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    // Whatever the pass could not follow is read whole, and a fault named as exactly as it can be.
    CatalogText t = ReadCatalogFile(name);
    return FromText(t.text, t.file);
}

std::unique_ptr<SongData> SongData::FromText(std::string_view text, std::string_view fileName) {
    auto source = std::make_shared<CatalogSource>();
    source->file = std::string(fileName);
    source->inMemory = true;
    source->text = std::string(text);
    const SongCatalogText catalog = ParseSongCatalog(source->text, source->file);
    return FromCatalog(catalog, std::move(source));
}

std::unique_ptr<SongData> SongData::FromCatalog(const SongCatalogText& catalog, std::shared_ptr<const CatalogSource> source) {
    const std::string& file = source->file;
    if (!catalog.hasKey) throw CatalogError(file, "songInfos", "", "missing");
    if (!catalog.listKind.empty())
        throw CatalogError(file, "songInfos", "", "must be a list, not " + catalog.listKind);
    if (catalog.songs.size() < minimumSongs)
        throw CatalogError(file, "songInfos", "",
                           fmt::format("holds {} songs; the game needs at least {}", catalog.songs.size(), minimumSongs));
    auto data = std::make_unique<SongData>();
    data->songInfos.reserve(catalog.songs.size());
    std::string label;
    for (std::size_t i = 0; i < catalog.songs.size(); ++i) {
        const SongRecordText& rec = catalog.songs[i];
        SongInfo& s = data->songInfos.emplace_back(ReadSong(rec, file, i, label));
        bool kept = true;
        for (const ChartListText& c : rec.charts) kept = kept && c.span.length > 0;
        if (kept) {
            auto chart = std::make_shared<SongChartSource>();
            chart->catalog = source;
            chart->record = label;
            for (std::size_t k = 0; k < rec.charts.size(); ++k) chart->spans[k] = rec.charts[k].span;
            s.chartSource = std::move(chart);
            s.chartPending = true;
        } else {
            // Read in full already (a text the quick pass could not follow): checked now.
            static const nlohmann::json none = nlohmann::json::object();
            const RecordReader r(none, file, label);
            std::array<const ChartListText*, 6> lists{};
            for (std::size_t k = 0; k < lists.size(); ++k) lists[k] = &rec.charts[k];
            ReadChart(s, lists, r);
        }
    }
    return data;
}

bool SongInfo::LoadChart() {
    if (!chartPending) return chartError == nullptr;
    chartPending = false;
    const SongChartSource& src = *chartSource;
    static const nlohmann::json none = nlohmann::json::object();
    const RecordReader r(none, src.catalog->file, src.record);
    try {
        std::array<std::string, 6> text;
        std::string problem;
        if (!ReadChartText(src, text, problem)) r.Fail("", problem);
        chartHash = HashChartText(noteLength, text);
        std::array<ChartListText, 6> read;
        std::array<const ChartListText*, 6> lists{};
        for (std::size_t k = 0; k < read.size(); ++k) {
            read[k] = ReadChartList(text[k]);
            if (!read[k].syntaxError.empty())
                r.Fail(SongRecordText::chartFields[k], "is not valid JSON (" + read[k].syntaxError + ")");
            lists[k] = &read[k];
        }
        ReadChart(*this, lists, r);
    } catch (const CatalogError& e) {
        Engine::Log::Error(e.what());
        chartError = std::make_shared<CatalogError>(e);
        return false;
    }
    return true;
}

void SongInfo::ReplaceChartText() {
    LoadChart();
    chartSource.reset();
    chartError.reset();
    chartHash.reset();
}

std::uint64_t SongInfo::ChartHash() const {
    if (chartSource) {
        if (!chartHash) {
            std::array<std::string, 6> text;
            std::string problem;
            // Unreadable now, the chart cannot be played either: no hash stands for it.
            if (!ReadChartText(*chartSource, text, problem)) return 0;
            chartHash = HashChartText(noteLength, text);
        }
        return *chartHash;
    }
    Hash64 h;
    const std::int64_t length = noteLength;
    h.Add(&length, sizeof length);
    h.AddList(note);
    h.AddList(noteStart);
    h.AddList(noteEnd);
    h.AddList(lengthOfNote);
    h.AddList(spawnPosition);
    h.AddList(typeSpawn);
    return h.h;
}

SongInfo* SongData::Find(int id) { return FindById(songInfos, id); }

const SongInfo* SongData::Find(int id) const { return FindById(songInfos, id); }

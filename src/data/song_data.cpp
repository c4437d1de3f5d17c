#include "data/song_data.h"

#include <fmt/format.h>

#include <string>

#include "data/catalog_error.h"
#include "data/catalog_reader.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace {

std::unique_ptr<SongData> instance;
[[maybe_unused]] const bool registered = Engine::ResetList::Add([] { instance.reset(); });

bool IsTileKind(int kind) {
    return (kind >= 0 && kind <= 4) || kind == 10;
}

std::string Entries(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " entry" : " entries");
}

SongInfo ReadSong(const nlohmann::json& value, const std::string& file, std::size_t position) {
    RecordReader r(value, file, "songInfos[" + std::to_string(position) + "]");
    SongInfo s;
    s.id = r.Int("id");
    if (s.id != static_cast<int>(position))
        r.Fail("id", fmt::format("is {}; it must equal the record's position {}", s.id, position));
    s.songName = r.String("songName");
    r.NameRecord(s.songName);
    s.author = r.String("author");
    s.audioClip = r.String("audioClip");
    s.coinsOpen = r.Int("coinsOpen");
    if (s.coinsOpen < 0) r.Fail("coinsOpen", fmt::format("is {}; a price cannot be negative", s.coinsOpen));
    s.songImage = r.String("songImage");
    s.bpm = r.Float("bpm");
    s.noteLength = r.Int("noteLength");
    // Starts are divided by it to place notes in the song.
    if (s.noteLength < 1) r.Fail("noteLength", fmt::format("is {}; it must be at least 1", s.noteLength));

    s.note = r.IntList("note");
    const std::size_t n = s.note.size();
    if (n < SongData::minimumNotes)
        r.Fail("note", fmt::format("holds {} notes; a chart needs at least {} (a round opens with five tiles)", n,
                                   SongData::minimumNotes));
    s.noteStart = r.FloatList("noteStart");
    s.noteEnd = r.FloatList("noteEnd");
    s.lengthOfNote = r.FloatList("lengthOfNote");
    s.spawnPosition = r.FloatList("spawnPosition");
    s.typeSpawn = r.IntList("typeSpawn");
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
    for (std::size_t i = 0; i < s.typeSpawn.size(); ++i)
        if (!IsTileKind(s.typeSpawn[i]))
            r.Fail(fmt::format("typeSpawn[{}]", i),
                   fmt::format("is {}; the tile kinds are 0, 1, 2, 3, 4 and 10", s.typeSpawn[i]));
    return s;
}

}  // namespace

SongData& SongData::Instance() {
    if (!instance) {
        try {
            instance = Load(assetName);
        } catch (const CatalogError& e) {
            Engine::Log::Error(e.what());
            throw;
        }
    }
    return *instance;
}

bool SongData::IsLoaded() {
    return instance != nullptr;
}

void SongData::Unload() {
    instance.reset();
}

std::unique_ptr<SongData> SongData::Load(std::string_view name) {
    return FromDocument(LoadCatalogDocument(name));
}

std::unique_ptr<SongData> SongData::FromText(std::string_view text, std::string_view file) {
    return FromDocument(ParseCatalogDocument(text, std::string(file)));
}

std::unique_ptr<SongData> SongData::FromDocument(const CatalogDocument& doc) {
    const auto& list = CatalogList(doc, "songInfos", minimumSongs, "songs");
    auto data = std::make_unique<SongData>();
    data->songInfos.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) data->songInfos.push_back(ReadSong(list[i], doc.file, i));
    return data;
}

SongInfo* SongData::Find(int id) {
    if (id < 0 || id >= Count()) return nullptr;
    return &songInfos[static_cast<std::size_t>(id)];
}

const SongInfo* SongData::Find(int id) const {
    if (id < 0 || id >= Count()) return nullptr;
    return &songInfos[static_cast<std::size_t>(id)];
}

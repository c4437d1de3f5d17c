#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "data/song_info.h"

struct CatalogSource;
struct SongCatalogText;

// The song catalog, loaded by name once and kept for the whole run. Loading checks the catalog
// and every record's own fields (ids equal positions, names, prices, tempo, length, the six chart
// lists there and lists, at least ten songs) and throws CatalogError naming the file, the record
// and the field of the first break. A chart's contents (at least five notes, matching lists,
// ascending starts, known tile kinds, reach) are checked when SongInfo::LoadChart reads it, at
// the song's first round: a thousand-song catalog starts without reading a thousand charts.
class SongData {
public:
    static constexpr const char* assetName = "SongData";
    static constexpr std::size_t minimumSongs = 10;
    static constexpr std::size_t minimumNotes = 5;

    std::vector<SongInfo> songInfos;

    SongData() = default;
    SongData(const SongData&) = delete;
    SongData& operator=(const SongData&) = delete;

    // Loads the built-in catalog at the first call and returns the kept one after that.
    // A broken catalog is logged and thrown as CatalogError; the next call tries again.
    static SongData& Instance();
    static bool IsLoaded();
    static void Unload();

    // A catalog from the resource "<name>.json", or from text (file names it in messages).
    static std::unique_ptr<SongData> Load(std::string_view name);
    static std::unique_ptr<SongData> FromText(std::string_view text, std::string_view file);
    static std::unique_ptr<SongData> FromCatalog(const SongCatalogText& catalog,
                                                 std::shared_ptr<const CatalogSource> source);

    // The record with this id, or null when the id lies outside the catalog.
    SongInfo* Find(int id);
    const SongInfo* Find(int id) const;
    int Count() const { return static_cast<int>(songInfos.size()); }
};

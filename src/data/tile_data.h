#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "data/tile_info.h"

struct CatalogDocument;

// The tile-skin catalog, loaded by name once and kept for the whole run. Loading checks that ids
// equal positions and that the catalog holds at least one item, and throws CatalogError naming
// the file, the record and the field of the first break.
class TileData {
public:
    static constexpr const char* assetName = "TileData";
    static constexpr std::size_t minimumItems = 1;

    std::vector<TileInfo> tileInfos;

    TileData() = default;
    TileData(const TileData&) = delete;
    TileData& operator=(const TileData&) = delete;

    // Loads the built-in catalog at the first call and returns the kept one after that.
    // A broken catalog is logged and thrown as CatalogError; the next call tries again.
    static TileData& Instance();
    static bool IsLoaded();
    static void Unload();

    static std::unique_ptr<TileData> Load(std::string_view name);
    static std::unique_ptr<TileData> FromText(std::string_view text, std::string_view file);

    // The record with this id, or null when the id lies outside the catalog.
    TileInfo* Find(int id);
    const TileInfo* Find(int id) const;
    int Count() const { return static_cast<int>(tileInfos.size()); }

private:
    static std::unique_ptr<TileData> FromDocument(const CatalogDocument& doc);
};

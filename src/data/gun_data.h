#pragma once
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "data/gun_info.h"

struct CatalogDocument;

// The gun catalog, loaded by name once and kept for the whole run. Loading checks that ids
// equal positions and that the catalog holds at least one item, and throws CatalogError naming
// the file, the record and the field of the first break.
class GunData {
public:
    static constexpr const char* assetName = "GunData";
    static constexpr std::size_t minimumItems = 1;

    std::vector<GunInfo> gunInfos;

    GunData() = default;
    GunData(const GunData&) = delete;
    GunData& operator=(const GunData&) = delete;

    // Loads the built-in catalog at the first call and returns the kept one after that.
    // A broken catalog is logged and thrown as CatalogError; the next call tries again.
    static GunData& Instance();
    static bool IsLoaded();
    static void Unload();

    static std::unique_ptr<GunData> Load(std::string_view name);
    static std::unique_ptr<GunData> FromText(std::string_view text, std::string_view file);

    // The record with this id, or null when the id lies outside the catalog.
    GunInfo* Find(int id);
    const GunInfo* Find(int id) const;
    int Count() const { return static_cast<int>(gunInfos.size()); }

private:
    static std::unique_ptr<GunData> FromDocument(const CatalogDocument& doc);
};

/*
 * Builds the tile-skin catalog from a catalog document. Load and FromText differ only in where
 * that document comes from; both end in FromDocument, which turns the "tileInfos" list into
 * TileInfo records through ReadTile, one by one and in list order. The copy kept for the run lives
 * in KeptCatalog<TileData>, to which the static accessors forward.
 */
#include "data/tile_data.h"

#include "data/kept_catalog.h"

#include <string>

#include "data/catalog_error.h"
#include "data/catalog_reader.h"
#include "data/shop_item_reader.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace {


TileInfo ReadTile(const nlohmann::json& value, const std::string& file, std::size_t position) {
    // The label carries the zero-based position, so the third record is tileInfos[2].
    RecordReader r(value, file, "tileInfos[" + std::to_string(position) + "]");
    TileInfo t;
    t.id = ReadItemId(r, position);
    t.tileName = r.Name("tileName");
    r.NameRecord(t.tileName);
    t.description = r.String("description");
    t.price = ReadPrice(r);
    t.buyType = ReadBuyType(r);
    t.range = r.Float("range");
    t.sprite = r.String("sprite");
    t.tileMaterialx1 = r.String("tileMaterialx1");
    t.tileMaterialx2 = r.String("tileMaterialx2");
    t.tileMaterialx3 = r.String("tileMaterialx3");
    t.tileMaterial3x1 = r.String("tileMaterial3x1");
    t.tileMaterial3x2 = r.String("tileMaterial3x2");
    t.tileMaterial3x3 = r.String("tileMaterial3x3");
    t.longMaterial = r.String("longMaterial");
    return t;
}

}  // namespace

TileData& TileData::Instance() { return KeptCatalog<TileData>::Instance(); }
bool TileData::IsLoaded() { return KeptCatalog<TileData>::IsLoaded(); }
void TileData::Unload() { KeptCatalog<TileData>::Unload(); }

std::unique_ptr<TileData> TileData::Load(std::string_view name) {
    return FromDocument(LoadCatalogDocument(name));
}

std::unique_ptr<TileData> TileData::FromText(std::string_view text, std::string_view file) {
    return FromDocument(ParseCatalogDocument(text, std::string(file)));
}

std::unique_ptr<TileData> TileData::FromDocument(const CatalogDocument& doc) {
    const auto& list = CatalogList(doc, "tileInfos", minimumItems, "tile skins");
    auto data = std::make_unique<TileData>();
    // Room for the whole list up front, so the push_backs never move records already read.
    data->tileInfos.reserve(list.size());
    // The index goes along as the position that ReadItemId gets with the record. An exception from
    // ReadTile destroys the half-filled catalog on its way out, so callers get a complete one or
    // none.
    for (std::size_t i = 0; i < list.size(); ++i) data->tileInfos.push_back(ReadTile(list[i], doc.file, i));
    return data;
}

TileInfo* TileData::Find(int id) { return FindById(tileInfos, id); }

const TileInfo* TileData::Find(int id) const { return FindById(tileInfos, id); }

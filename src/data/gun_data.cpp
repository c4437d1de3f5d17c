/*
 * Turns the "gunInfos" list of a catalog into GunInfo records. Load starts from a resource name
 * and FromText from text in hand; both meet in FromDocument, which calls ReadGun for each entry,
 * and that calls ReadModel for the nested model. The first broken rule throws, so a caller gets
 * either the whole catalog or none of it.
 */
#include "data/gun_data.h"

#include "data/kept_catalog.h"

#include <fmt/format.h>

#include <string>

#include "data/catalog_error.h"
#include "data/catalog_reader.h"
#include "data/shop_item_reader.h"
#include "platform/core/log.h"
#include "platform/core/reset_list.h"

namespace {

// A gun wider than the lane's widest half (0.65 world units) judges every tile a hit wherever
// the aim is; no round needs more.
constexpr float kMaxRange = 0.65f;
// A model part is a box of the gun seen at arm's length: larger than a metre, or placed further
// than that from the grip, it fills the screen or leaves it.
constexpr float kMaxPartSize = 1.f;
constexpr float kMaxPartOffset = 1.f;

GunModel ReadModel(const RecordReader& r) {
    const auto& m = r.Object("gunModel");
    GunModel model;
    // The reader handles only the record's own fields by key, so keys inside gunModel are looked
    // up here and reported by their full path.
    const auto name = m.find("name");
    if (name == m.end()) r.Fail("gunModel.name", "missing");
    model.name = r.StringAt(*name, "gunModel.name");
    const auto parts = m.find("parts");
    if (parts == m.end()) r.Fail("gunModel.parts", "missing");
    if (!parts->is_array()) r.Fail("gunModel.parts", "must be a list");
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const std::string label = fmt::format("gunModel.parts[{}]", i);
        const auto& p = (*parts)[i];
        if (!p.is_object()) r.Fail(label, "must be an object");
        // Returns a reference into the document, which spares a copy of each value. Fail does not
        // return, so the end iterator is never dereferenced.
        const auto field = [&](const char* key) -> const nlohmann::json& {
            const auto it = p.find(key);
            if (it == p.end()) r.Fail(label + "." + key, "missing");
            return *it;
        };
        GunModelPart part;
        part.shape = r.StringAt(field("shape"), label + ".shape");
        part.size = r.Vector3At(field("size"), label + ".size");
        part.pos = r.Vector3At(field("pos"), label + ".pos");
        // Laid out in the order of the JSON list, so that k in the message is the index of the bad
        // number: a height of 1.5 is reported at size[1].
        const float size[3] = {part.size.x, part.size.y, part.size.z};
        const float pos[3] = {part.pos.x, part.pos.y, part.pos.z};
        for (int k = 0; k < 3; ++k) {
            // A size of 0 passes and a negative one does not; positions may lie up to a metre
            // either way.
            r.CheckIn(fmt::format("{}.size[{}]", label, k), size[k], 0.f, kMaxPartSize, "metres");
            r.CheckIn(fmt::format("{}.pos[{}]", label, k), pos[k], -kMaxPartOffset, kMaxPartOffset, "metres");
        }
        part.rot = r.Vector3At(field("rot"), label + ".rot");
        part.material = r.StringAt(field("material"), label + ".material");
        // The layer is optional: without it the part keeps its default, but a layer that is
        // present must be an integer.
        if (const auto layer = p.find("layer"); layer != p.end())
            part.layer = r.IntAt(*layer, label + ".layer");
        model.parts.push_back(std::move(part));
    }
    return model;
}

GunInfo ReadGun(const nlohmann::json& value, const std::string& file, std::size_t position) {
    RecordReader r(value, file, "gunInfos[" + std::to_string(position) + "]");
    GunInfo g;
    g.id = ReadItemId(r, position);
    g.gunName = r.Name("gunName");
    // From here on messages show the gun's name beside its position; the id and the name itself
    // are read before that.
    r.NameRecord(g.gunName);
    g.description = r.String("description");
    g.price = ReadPrice(r);
    g.buyType = ReadBuyType(r);
    g.range = r.Float("range");
    // Hits are judged by distance within thirds of the range; without a range nothing hits.
    if (!(g.range > 0.f)) r.Fail("range", fmt::format("is {}; a gun's range must be greater than 0", g.range));
    // The field and the limit are both floats when widened, so a range written as 0.65 equals the
    // limit and passes, while 0.7 fails.
    r.CheckIn("range", g.range, 0.f, kMaxRange, "world units, within the lane's half-width");
    g.sprite = r.String("sprite");
    g.gunModel = ReadModel(r);
    g.gunSound = r.String("gunSound");
    g.crossHair = r.String("crossHair");
    return g;
}

}  // namespace

GunData& GunData::Instance() {
    return KeptCatalog<GunData>::Instance();
}
bool GunData::IsLoaded() {
    return KeptCatalog<GunData>::IsLoaded();
}
void GunData::Unload() {
    KeptCatalog<GunData>::Unload();
}

std::unique_ptr<GunData> GunData::Load(std::string_view name) {
    return FromDocument(LoadCatalogDocument(name));
}

std::unique_ptr<GunData> GunData::FromText(std::string_view text, std::string_view file) {
    return FromDocument(ParseCatalogDocument(text, std::string(file)));
}

std::unique_ptr<GunData> GunData::FromDocument(const CatalogDocument& doc) {
    const auto& list = CatalogList(doc, "gunInfos", minimumItems, "guns");
    auto data = std::make_unique<GunData>();
    data->gunInfos.reserve(list.size());
    // The list order is kept, and the index goes along for the labels: the fourth gun is
    // gunInfos[3].
    for (std::size_t i = 0; i < list.size(); ++i) data->gunInfos.push_back(ReadGun(list[i], doc.file, i));
    return data;
}

GunInfo* GunData::Find(int id) {
    return FindById(gunInfos, id);
}

const GunInfo* GunData::Find(int id) const {
    return FindById(gunInfos, id);
}

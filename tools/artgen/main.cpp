// Draws every picture of the game (covers, gun and tile sprites, backgrounds,
// the share picture, interface shapes) and writes the gun, tile and material
// catalogs that name them.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "artgen/art.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace Art;

namespace {

// Widening to double before rounding keeps the catalogs short and steady. A float 0.6 is stored as
// about 0.60000002; times 1000 it rounds to 600, and the division gives a double that prints as
// 0.6.
json Colour(const Rgba& c) {
    auto r3 = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    return json::array({r3(c.r), r3(c.g), r3(c.b), r3(c.a)});
}

// Optional parts are left out of the object instead of being written as null, so a reader must
// treat color2, texture and blend as possibly absent. c2 is read only during the call, so passing
// the address of a local is fine.
json Material(const Rgba& c, const Rgba* c2, const char* texture, double glow, bool additive = false) {
    json m;
    m["color"] = Colour(c);
    if (c2) m["color2"] = Colour(*c2);
    if (texture) m["texture"] = texture;
    m["glow"] = glow;
    if (additive) m["blend"] = "additive";
    return m;
}

// The picture of a tile design's face.
std::string FaceTexture(const std::string& design) {
    return "images/tile_" + design;
}

json Load(const fs::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error("cannot open " + p.string());
    return json::parse(in);
}

// Writes beside the target and renames at the end, so a failed write leaves the previous catalog
// in place. False means the new file did not take its place.
bool WriteJson(const fs::path& path, const json& j) {
    const fs::path temp = path.string() + ".tmp";
    {
        // The stream lives in its own block so that it is flushed and closed before the rename;
        // renaming earlier could publish a partial file, and Windows refuses to rename a file that
        // is still open.
        std::ofstream out(temp);
        out << j.dump(1);
        if (!out.good()) return false;
    }
    std::error_code ec;
    // The error_code overload reports failure through the return value; main calls this function
    // outside its try block.
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

// Runs in strict order: read all input, draw the pictures in parallel, then write the catalogs.
// Exit code 2 means wrong usage, 1 a failed step, 0 success.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <songs.json> <guns.json> <tiles.json> <output dir>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[4];
    std::vector<CoverSong> songs;
    std::vector<GunLook> guns;
    std::vector<TileSkin> tiles;
    try {
        // All three inputs are parsed and checked before anything is created in the output folder.
        // Missing keys and wrong types throw from at() and the conversions, and end in the catch
        // below.
        const json songsDoc = Load(argv[1]), gunsDoc = Load(argv[2]), tilesDoc = Load(argv[3]);
        for (const json& s : songsDoc.at("songs"))
            songs.push_back({s.at("key").get<std::string>(), s.at("style").get<std::string>(), s.at("seed").get<uint64_t>()});
        for (const json& g : gunsDoc.at("guns")) {
            GunLook l;
            l.name = g.at("name");
            l.description = g.at("description");
            l.sound = g.at("sound");
            l.look = g.at("look");
            l.price = g.at("price");
            l.buyType = g.at("buyType");
            l.range = g.at("range");
            l.body = Hex(g.at("body"));
            l.trim = Hex(g.at("trim"));
            l.glow = Hex(g.at("glow"));
            guns.push_back(l);
        }
        for (const json& t : tilesDoc.at("tiles")) {
            TileSkin s;
            s.name = t.at("name");
            s.description = t.at("description");
            s.price = t.at("price");
            s.buyType = t.at("buyType");
            // The only optional field. A tile without it gets "classic", which still has to pass
            // the check below.
            s.design = t.value("design", std::string("classic"));
            if (std::find(TileDesigns().begin(), TileDesigns().end(), s.design) == TileDesigns().end())
                throw std::runtime_error("tile '" + s.name + "' has an unknown design '" + s.design + "'");
            // Three variants of two colours each; at() throws if the input has fewer, and extra
            // entries are ignored. Later the first colour becomes a material's color and the
            // second its color2.
            for (int v = 0; v < 3; ++v)
                for (int k = 0; k < 2; ++k) s.variants[v][k] = Hex(t.at("variants").at(v).at(k));
            for (int k = 0; k < 2; ++k) s.longColours[k] = Hex(t.at("long").at(k));
            tiles.push_back(s);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    // The folders must exist before the workers start, because the jobs only write files. Folders
    // that already exist are left as they are.
    for (const char* dir : {"covers", "guns", "tiles", "images"}) fs::create_directories(out / dir);

    // Every picture is an independent job.
    std::vector<std::pair<std::string, std::function<Canvas()>>> jobs;
    // The jobs hold the vector by reference and the index by value, so songs, guns and tiles must
    // stay alive and unchanged until the threads are joined.
    for (size_t i = 0; i < songs.size(); ++i)
        jobs.emplace_back("covers/" + songs[i].key, [&songs, i] { return Cover(songs[i], static_cast<int>(i)); });
    // The position in the input is the gun's identity: gun 0 is drawn to guns/0.png and gets id 0
    // in the catalog, so reordering the input renumbers both.
    for (size_t i = 0; i < guns.size(); ++i)
        jobs.emplace_back("guns/" + std::to_string(i), [&guns, i] { return GunSprite(guns[i]); });
    for (size_t i = 0; i < tiles.size(); ++i)
        jobs.emplace_back("tiles/" + std::to_string(i), [&tiles, i] { return TileSprite(tiles[i]); });
    jobs.emplace_back("images/background_menu", MenuBackground);
    jobs.emplace_back("images/background_play", PlayBackground);
    jobs.emplace_back("images/ShareImage", ShareImage);
    jobs.emplace_back("images/ui_round", UiRound);
    jobs.emplace_back("images/ui_panel", UiPanel);
    jobs.emplace_back("images/ui_button", UiButton);
    jobs.emplace_back("images/ui_glow", UiGlow);
    jobs.emplace_back("images/ui_crosshair", UiCrosshair);
    jobs.emplace_back("images/ui_star", UiStar);
    jobs.emplace_back("images/ui_coin", UiCoin);
    jobs.emplace_back("images/ui_heart", UiHeart);
    // One face per design, not per tile, so tiles sharing a design share the picture. FaceTexture
    // builds the name here and in the materials, which keeps the two in step.
    for (const std::string& design : TileDesigns())
        jobs.emplace_back(FaceTexture(design), [design] { return TileFace(design); });
    jobs.emplace_back("images/tile_long", TileLong);
    jobs.emplace_back("images/ui_tab_songs", UiTabSongs);
    jobs.emplace_back("images/ui_tab_shop", UiTabShop);
    jobs.emplace_back("images/ui_tab_settings", UiTabSettings);
    jobs.emplace_back("images/ui_gift", UiGift);
    jobs.emplace_back("images/ui_sound", UiSound);
    jobs.emplace_back("images/ui_vibration", UiVibration);

    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto worker = [&] {
        // The atomic increment hands each index to exactly one worker. With 3 jobs, the values 0,
        // 1 and 2 are drawn, and a worker that receives 3 or more stops.
        for (size_t i; (i = next++) < jobs.size();) {
            // The try sits inside the loop so that one failed picture is logged and the others
            // still get drawn. An exception escaping a thread function would terminate the whole
            // program.
            try {
                const Canvas c = jobs[i].second();
                const fs::path path = out / (jobs[i].first + ".png");
                const fs::path temp = path.string() + ".tmp";
                if (!c.SavePng(temp.string())) throw std::runtime_error("cannot write " + path.string());
                fs::rename(temp, path);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "artgen: %s: %s\n", jobs[i].first.c_str(), e.what());
                ok = false;
            }
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of one thread.
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();
    // One failed picture stops the run before the catalogs, so they are not rewritten to name a
    // picture that was not made. Pictures already finished stay.
    if (!ok) return 1;

    json materials = json::object();
    const Rgba white = Hex("#ffffff");
    json gunInfos = json::array();
    for (size_t i = 0; i < guns.size(); ++i) {
        const GunLook& g = guns[i];
        const std::string n = std::to_string(i);
        // Lit from above like the shop picture: a box's colour is its bottom, color2 its top.
        const Rgba bodyLow = Scale(g.body, 0.6f), bodyTop = Mix(g.body, white, 0.35f);
        // The flat sprite shades dark pieces at 0.55 of the body colour; this gradient runs from
        // 0.35 to 0.75, whose middle is that same 0.55.
        const Rgba darkLow = Scale(g.body, 0.35f), darkTop = Scale(g.body, 0.75f);
        const Rgba trimLow = Scale(g.trim, 0.7f), trimTop = Mix(g.trim, white, 0.3f);
        const Rgba glowHot = Mix(g.glow, white, 0.6f);
        // Parts refer to materials by name only, so these four suffixes must match the ones
        // GunModel adds: a body piece of gun 2 asks for gun2_body.
        materials["gun" + n + "_body"] = Material(bodyLow, &bodyTop, nullptr, 0.12);
        materials["gun" + n + "_dark"] = Material(darkLow, &darkTop, nullptr, 0.05);
        materials["gun" + n + "_trim"] = Material(trimLow, &trimTop, nullptr, 0.25);
        materials["gun" + n + "_glow"] = Material(g.glow, &glowHot, nullptr, 1.0);
        materials["crosshair" + n] = Material(g.glow, nullptr, "images/ui_crosshair", 0.8);
        json parts = json::array();
        for (const ModelPart& p : GunModel(g, static_cast<int>(i))) {
            // Three decimals is one pixel of the side view. A rail's width of 0.042 * 0.45 =
            // 0.0189 becomes 0.019, and an angle of 0.28 radians, already turned into degrees,
            // becomes 16.043.
            auto v3 = [](const double* v) {
                return json::array({std::round(v[0] * 1000) / 1000, std::round(v[1] * 1000) / 1000, std::round(v[2] * 1000) / 1000});
            };
            // A braced list made up solely of pairs that start with a string becomes a JSON
            // object, so this appends one object per box.
            parts.push_back({{"shape", "box"}, {"size", v3(p.size)}, {"pos", v3(p.pos)}, {"rot", v3(p.rot)}, {"material", p.material}, {"layer", p.layer}});
        }
        gunInfos.push_back({{"id", i},
                            {"gunName", g.name},
                            {"description", g.description},
                            {"price", g.price},
                            {"buyType", g.buyType},
                            {"range", g.range},
                            {"sprite", "guns/" + n},
                            {"gunModel", {{"name", "Gun" + n}, {"parts", parts}}},
                            {"gunSound", "sfx/gun" + n + "_shot"},
                            {"crossHair", "crosshair" + n}});
    }
    json tileInfos = json::array();
    static const double kHitGlow[3] = {0.6, 0.8, 1.0};
    for (size_t i = 0; i < tiles.size(); ++i) {
        const TileSkin& s = tiles[i];
        const std::string n = std::to_string(i);
        json info = {{"id", i}, {"tileName", s.name}, {"description", s.description}, {"price", s.price},
                     {"buyType", s.buyType}, {"range", 0}, {"sprite", "tiles/" + n}};
        const TileLook look = TileLookOf(s.design);
        const std::string face = FaceTexture(s.design);
        for (int v = 0; v < 3; ++v) {
            // Catalog names count variants from 1 while the arrays count from 0: for tile 0, v = 0
            // gives tile0_x1 and tile0_3x1.
            const std::string k = std::to_string(v + 1);
            // Glow and blending come from the design here, whereas the 3x material below uses the
            // fixed kHitGlow steps and a shared glow picture for every design.
            materials["tile" + n + "_x" + k] =
                Material(s.variants[v][0], &s.variants[v][1], face.c_str(), look.glow[v], look.additive);
            const Rgba hot = Mix(s.variants[v][0], white, 0.3f);
            materials["tile" + n + "_3x" + k] = Material(hot, &s.variants[v][1], "images/ui_glow", kHitGlow[v]);
            info["tileMaterialx" + k] = "tile" + n + "_x" + k;
            info["tileMaterial3x" + k] = "tile" + n + "_3x" + k;
        }
        materials["tile" + n + "_long"] = Material(s.longColours[0], &s.longColours[1], "images/tile_long", 0.4);
        info["longMaterial"] = "tile" + n + "_long";
        tileInfos.push_back(info);
    }
    // Shared looks for the play scene.
    const Rgba laneTop = Hex("#1d1450"), laneBottom = Hex("#3b1466"), gold = Hex("#ffd23f"), goldDeep = Hex("#d98a00");
    // These names carry no index, as all guns and tiles share them.
    materials["lane"] = Material(laneTop, &laneBottom, nullptr, 0.0);
    materials["lane_edge"] = Material(Hex("#4df3ff"), nullptr, nullptr, 1.0);
    materials["coin"] = Material(gold, &goldDeep, "images/ui_coin", 0.5);
    materials["end_marker"] = Material(white, nullptr, "images/ui_glow", 1.0);
    materials["loop_marker"] = Material(Hex("#ff4fd8"), nullptr, "images/ui_glow", 1.0);

    // Evaluated left to right, so the first failure skips the remaining catalogs. The doubled
    // braces wrap each array in an object with a single key.
    if (!WriteJson(out / "GunData.json", {{"gunInfos", gunInfos}}) || !WriteJson(out / "TileData.json", {{"tileInfos", tileInfos}}) ||
        !WriteJson(out / "Materials.json", {{"materials", materials}})) {
        std::fprintf(stderr, "artgen: cannot write the catalogs\n");
        return 1;
    }
    return 0;
}

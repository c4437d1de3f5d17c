/*
 * Builds song, gun and tile-skin catalogs as JSON and writes them where the loaders can find them.
 * The record builders derive most values from the id, so a test can work out what it should read
 * back, and the list builders number records from 0, so that ids equal positions as the loader
 * demands. A Folder writes its three files when constructed, but they are found only after Use().
 * To try other content, a test overwrites a file before the catalog's first access.
 */
#pragma once
#include "platform/audio/audio_test_support.h"
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/storage/resources.h"
#include "platform/storage/temp_dir.h"

// Small, valid catalogs written into a temp folder that becomes the only resource root, so that
// data tests never depend on the generated content. Tests break a copy to show a fault.
namespace CatalogFixture {

using nlohmann::json;

// A song of eight notes is 80 units long and its last note ends at 71.5, so the chart stays inside
// the song for whatever count is asked. Fewer than five notes makes a chart the game refuses.
inline json Song(int id, int notes = 8) {
    json s = {{"id", id},
              {"songName", "Song " + std::to_string(id)},
              {"author", "Artist " + std::to_string(id)},
              {"audioClip", "songs/song" + std::to_string(id)},
              {"coinsOpen", 100 * id},
              {"songImage", "covers/song" + std::to_string(id)},
              {"bpm", 120},
              {"noteLength", 10 * notes}};
    json note = json::array(), start = json::array(), end = json::array(), length = json::array(),
         spawn = json::array(), type = json::array();
    for (int i = 0; i < notes; ++i) {
        note.push_back(60 + i);
        // Starts rise by ten, as the loader wants them in order: note 2 runs from 20.5 to 21.5.
        start.push_back(10.0 * i + 0.5);
        end.push_back(10.0 * i + 1.5);
        length.push_back(1.0);
        spawn.push_back(i % 2 == 0 ? -0.5 : 0.5);
        // Eight notes give 0, 0, 0, 2, 0, 10, 0, 0; a chart of five or fewer never gets the 10.
        type.push_back(i == 3 ? 2 : (i == 5 ? 10 : 0));
    }
    s["note"] = note;
    s["noteStart"] = start;
    s["noteEnd"] = end;
    s["lengthOfNote"] = length;
    s["spawnPosition"] = spawn;
    s["typeSpawn"] = type;
    return s;
}

// Twelve leaves room above the required ten, so a test can drop songs to cross the limit.
inline json Songs(int count = 12) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(Song(i));
    return {{"songInfos", list}};
}

// Gun 2 is the one with the other buy type. The range grows with the id and must stay within 0.65:
// gun 3 has 0.6, gun 4 would have 0.7 and be refused.
inline json Gun(int id) {
    return {{"id", id},
            {"gunName", "Gun " + std::to_string(id)},
            {"description", "A gun"},
            {"price", 500 * id},
            {"buyType", id == 2 ? 1 : 0},
            {"range", 0.3 + 0.1 * id},
            {"sprite", "guns/" + std::to_string(id)},
            {"gunModel",
             {{"name", "model" + std::to_string(id)},
              {"parts",
               {{{"shape", "box"}, {"size", {0.1, 0.2, 0.6}}, {"pos", {0, 0, 0.3}}, {"rot", {0, 0, 0}}, {"material", "gunmetal"}},
                {{"shape", "box"}, {"size", {0.08, 0.3, 0.1}}, {"pos", {0, -0.2, 0}}, {"rot", {15, 0, 0}}, {"material", "grip"}}}}}},
            {"gunSound", "sfx/gun" + std::to_string(id) + "_shot"},
            {"crossHair", "crosshair" + std::to_string(id)}};
}

inline json Guns(int count = 3) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(Gun(i));
    return {{"gunInfos", list}};
}

// The id runs straight into the suffix: "t13x2" is skin 1 with "3x2", not skin 13.
inline json Tile(int id) {
    const std::string n = std::to_string(id);
    return {{"id", id},           {"tileName", "Skin " + n},     {"description", "A skin"},
            {"price", 300 * id},  {"buyType", 0},               {"range", 0},
            {"sprite", "tiles/" + n}, {"tileMaterialx1", "t" + n + "x1"}, {"tileMaterialx2", "t" + n + "x2"},
            {"tileMaterialx3", "t" + n + "x3"}, {"tileMaterial3x1", "t" + n + "3x1"},
            {"tileMaterial3x2", "t" + n + "3x2"}, {"tileMaterial3x3", "t" + n + "3x3"},
            {"longMaterial", "t" + n + "long"}};
}

inline json Tiles(int count = 3) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(Tile(i));
    return {{"tileInfos", list}};
}

// Replaces the whole file, so a shorter text leaves no tail of the old one behind.
inline void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

inline void WriteJson(const std::filesystem::path& file, const json& j) {
    WriteText(file, j.dump(1));
}

// A resource folder holding the three catalogs; Use() makes it the only root.
class Folder {
public:
    explicit Folder(int songs = 12, int guns = 3, int tiles = 3) : dir("data") {
        WriteJson(dir / "SongData.json", Songs(songs));
        // Every song's audio exists and decodes (a quarter second of silence): a song whose music
        // does not decode is refused at its play button.
        std::filesystem::create_directories(dir / "songs");
        const std::vector<float> silence(2000, 0.f);
        // File names follow the audioClip that Song() gives the same id.
        for (int id = 0; id < songs; ++id)
            Engine::Testing::WriteSound(dir / "songs" / ("song" + std::to_string(id) + ".wav"), silence, 1, 8000);
        WriteJson(dir / "GunData.json", Guns(guns));
        WriteJson(dir / "TileData.json", Tiles(tiles));
    }
    // Call it before the first access to a catalog, since a loaded one is not read again.
    void Use() const { Engine::Resources::SetRoots({dir.Path()}); }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return dir / p; }
    // Returns a reference, good only while the Folder lives.
    const std::filesystem::path& Path() const { return dir.Path(); }

private:
    Engine::Testing::TempDir dir;
};

}  // namespace CatalogFixture

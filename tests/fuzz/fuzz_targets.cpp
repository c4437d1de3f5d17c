#include "fuzz/fuzz_targets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ads/brisa_advertisement.h"
#include "ads/corvo_advertisement.h"
#include "data/catalog_error.h"
#include "data/gun_data.h"
#include "data/replay_file.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "import/music_library.h"
#include "platform/storage/prefs.h"
#include "platform/storage/resources.h"
#include "services/get_app_data.h"

namespace FuzzTargets {
namespace {

namespace fs = std::filesystem;

std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// One scratch folder per process: the loaders under test read files.
const fs::path& Scratch() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tamboro-fuzz-" + std::to_string(getpid()));
        fs::create_directories(d);
        // Lines about broken input are the expected outcome; they would only slow the run.
        Engine::Log::SetLevel(Engine::LogLevel::Off);
        return d;
    }();
    return dir;
}

fs::path WriteScratch(const char* name, const std::uint8_t* data, std::size_t size) {
    const fs::path file = Scratch() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

template <class Catalog>
void LoadCatalog(const std::uint8_t* data, std::size_t size) {
    try {
        (void)Catalog::FromText(Text(data, size), "fuzz.json");
    } catch (const CatalogError&) {
        // The one way a broken catalog may end: a clear error naming what is wrong.
    }
}

// A data asset read by name from a root that holds only the input.
template <class Load>
void LoadAsset(const char* name, const std::uint8_t* data, std::size_t size, Load load) {
    const fs::path root = Scratch() / "assets";
    fs::create_directories(root);
    const fs::path file = root / (std::string(name) + ".json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::Resources::SetRoots({root});
    (void)load();
    Engine::Resources::UseDefaultRoots();
}

// A data folder holding My music's list and the cache of one song, read as the game does at
// start. The song's audio is not there, so nothing is analysed: the song joins as missing.
void LoadMyMusic(std::string_view list, std::string_view cache) {
    const fs::path dir = Scratch() / "mymusic";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "library" / "mymusic");
    auto write = [](const fs::path& file, std::string_view text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    };
    write(dir / "mymusic.json", list);
    if (!cache.empty()) write(dir / "library" / "mymusic" / "0123456789abcdef.json", cache);
    SongData songs;
    MusicLibrary::Settings settings;
    settings.maxSongs = 8;
    MusicLibrary library(dir, songs, settings);
    library.Load();
    library.Pump();
}

}  // namespace

void SongCatalog(const std::uint8_t* data, std::size_t size) {
    try {
        // Charts are read when a song is played: every one of them, as if each were.
        const auto songs = SongData::FromText(Text(data, size), "fuzz.json");
        for (SongInfo& s : songs->songInfos) (void)s.LoadChart();
    } catch (const CatalogError&) {
    }
}
void GunCatalog(const std::uint8_t* data, std::size_t size) {
    LoadCatalog<GunData>(data, size);
}
void TileCatalog(const std::uint8_t* data, std::size_t size) {
    LoadCatalog<TileData>(data, size);
}

void PrefsStore(const std::uint8_t* data, std::size_t size) {
    const fs::path db = Scratch() / "prefs.sqlite";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(db.string() + suffix, ec);
    for (auto& e : fs::directory_iterator(Scratch(), ec))
        if (e.path().filename().string().starts_with("prefs.sqlite.corrupt-")) fs::remove(e.path(), ec);
    WriteScratch("prefs.sqlite", data, size);
    Engine::Prefs::Open(db);
    // Every kind of read and a write through the commit path.
    (void)Engine::Prefs::GetInt("Coins");
    (void)Engine::Prefs::GetFloat("Sensitive");
    (void)Engine::Prefs::GetString("LastDayPlay");
    Engine::Prefs::SetInt("Coins", Engine::Prefs::GetInt("Coins") + 1);
    Engine::Prefs::CommitFrame();
    Engine::Prefs::Close();
}

void AudioFile(const std::uint8_t* data, std::size_t size) {
    const fs::path file = WriteScratch("clip.bin", data, size);
    for (auto type : {Engine::AudioClipLoadType::DecompressOnLoad, Engine::AudioClipLoadType::Streaming}) {
        const auto clip = Engine::AudioClip::LoadFile(file, type);
        if (clip) (void)clip->length();
    }
}

void DailyRewards(const std::uint8_t* data, std::size_t size) {
    (void)DailyRewardsKit::DailyRewards::Instance().LoadFromText(Text(data, size), "fuzz.json");
}

void ReplayFile(const std::uint8_t* data, std::size_t size) {
    Replay replay;
    std::string why;
    // Refused with a reason or read whole; what is read encodes and reads back the same.
    if (!::ReplayFile::Decode(std::string(Text(data, size)), replay, why)) return;
    Replay again;
    if (!::ReplayFile::Decode(::ReplayFile::Encode(replay), again, why) || again.events.size() != replay.events.size() ||
        again.frames.size() != replay.frames.size())
        __builtin_trap();
}

void BrisaData(const std::uint8_t* data, std::size_t size) {
    LoadAsset("BrisaData", data, size, [] { return GameCommon::GameAdvertisment::AdsData::Load(); });
}

void CorvoAdsData(const std::uint8_t* data, std::size_t size) {
    LoadAsset("CorvoAdsData", data, size, [] { return GameCommon::GameAdvertisment::CorvoAdsData::Load(); });
}

void MoreAppsList(const std::uint8_t* data, std::size_t size) {
    std::vector<AppData> apps;
    std::string error;
    (void)GetAppData::ParseList(Text(data, size), "Tamboro", apps, error);
}

void MoreAppsPicture(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (GetAppData::DecodePicture(Text(data, size), rgba, w, h, error) &&
        rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
        __builtin_trap();  // a picture said to be decoded must hold exactly its pixels
}

void MyMusicList(const std::uint8_t* data, std::size_t size) {
    LoadMyMusic(Text(data, size), {});
}

void MyMusicCache(const std::uint8_t* data, std::size_t size) {
    const std::string list = "{\"version\":1,\"songs\":[{\"hash\":\"0123456789abcdef\",\"path\":\"" +
                             (Scratch() / "gone.ogg").string() + "\",\"title\":\"Gone\"}]}";
    LoadMyMusic(list, Text(data, size));
}

}  // namespace FuzzTargets

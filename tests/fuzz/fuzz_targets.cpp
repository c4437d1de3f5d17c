#include "fuzz/fuzz_targets.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/catalog_error.h"
#include "data/gun_data.h"
#include "data/replay_file.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"
#include "platform/sdk/daily_rewards/daily_rewards.h"
#include "platform/storage/prefs.h"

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

}  // namespace FuzzTargets

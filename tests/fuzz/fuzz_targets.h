#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The loaders of data that comes from outside the program, each behind one entry point that
// takes arbitrary bytes. libFuzzer drives them (scripts/fuzz); the corpus replay test feeds
// them every kept input with the normal compiler, so CI needs no clang.
namespace FuzzTargets {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
    std::string_view name;  // also the corpus folder's name
    Entry run;
};

// Catalog texts: songs (with their charts), guns, tile skins.
void SongCatalog(const std::uint8_t* data, std::size_t size);
void GunCatalog(const std::uint8_t* data, std::size_t size);
void TileCatalog(const std::uint8_t* data, std::size_t size);
// A preference-store database file as it could be found on disk.
void PrefsStore(const std::uint8_t* data, std::size_t size);
// An audio file through the decoder, decoded whole and streamed.
void AudioFile(const std::uint8_t* data, std::size_t size);
// The daily-reward calendar's JSON.
void DailyRewards(const std::uint8_t* data, std::size_t size);
// A round's replay file.
void ReplayFile(const std::uint8_t* data, std::size_t size);
// The two ad networks' data assets ("BrisaData", "CorvoAdsData").
void BrisaData(const std::uint8_t* data, std::size_t size);
void CorvoAdsData(const std::uint8_t* data, std::size_t size);
// The cross-promotion service's answer, and a logo or banner it points to.
void MoreAppsList(const std::uint8_t* data, std::size_t size);
void MoreAppsPicture(const std::uint8_t* data, std::size_t size);
// My music's list of imported songs, and one song's cached analysis (joined to the catalog).
void MyMusicList(const std::uint8_t* data, std::size_t size);
void MyMusicCache(const std::uint8_t* data, std::size_t size);

inline constexpr Target kTargets[] = {
    {"song_catalog", SongCatalog}, {"gun_catalog", GunCatalog}, {"tile_catalog", TileCatalog},
    {"prefs_store", PrefsStore},   {"audio_file", AudioFile},   {"daily_rewards", DailyRewards},
    {"replay_file", ReplayFile},
    {"brisa_data", BrisaData},     {"corvo_ads_data", CorvoAdsData}, {"more_apps_list", MoreAppsList},
    {"more_apps_picture", MoreAppsPicture}, {"my_music_list", MyMusicList}, {"my_music_cache", MyMusicCache},
};

}  // namespace FuzzTargets

/*
 * Moves the player's progress between the preference store and the in-memory catalogs. At start-up
 * the store is filled if its start flag is unset, then stored selections are mended, then the
 * wallet and last the catalogs are loaded, so later steps find the keys they read already set
 * right. After that, a finished round updates its catalog entry and the store together, and the
 * static readers check a stored selection against its catalog when asked. The catalogs are
 * borrowed by pointer and must outlive the component.
 */
#include "data/save_data.h"

#include "data/replay_file.h"

#include <algorithm>

#include "data/save_keys.h"
#include "data/stored_flag.h"
#include "data/wallet.h"
#include "platform/core/log.h"
#include "platform/input/screen.h"
#include "platform/storage/prefs.h"

namespace {

using Engine::Prefs;

bool IsSet(const std::string& key) {
    return StoredFlag(key);
}

// Reads without writing: a value out of range stays in the store and is logged again at the next
// read, until MendSelection overwrites it. With an empty catalog nothing is in range and 0 still
// comes back, so it is no proof that an item exists.
int ReadSelection(const char* key, int count, const char* catalog) {
    const int stored = Prefs::GetInt(key);
    if (stored >= 0 && stored < count) return stored;
    Engine::Log::Warningf("SaveData: stored {} {} lies outside the {} catalog ({} items); using item 0", key,
                          stored, catalog, count);
    return 0;
}

void MendSelection(const char* key, int count, const char* catalog) {
    const int stored = Prefs::GetInt(key);
    if (stored >= 0 && stored < count) return;
    // Called for its warning alone, and before the write, which would replace the bad value it
    // reports.
    ReadSelection(key, count, catalog);
    Prefs::SetInt(key, 0);
}

// An equipped item the player does not own (an edited store, a lost ownership key) would hand
// out a gun or skin for free: item 0, which every player owns, is equipped instead.
void MendEquipped(const char* key, const char* ownershipPrefix, const char* catalog) {
    const int stored = Prefs::GetInt(key);
    if (stored == 0 || IsSet(SaveKeys::Item(ownershipPrefix, stored))) return;
    Engine::Log::Warningf("SaveData: stored {} {} is a {} the player does not own; equipping item 0", key,
                          stored, catalog);
    Prefs::SetInt(key, 0);
}

}  // namespace

SaveData::SaveData() : SaveData(SongData::Instance(), GunData::Instance(), TileData::Instance()) {}

SaveData::SaveData(SongData& songs, GunData& guns, TileData& tiles)
    : songData(&songs), gunData(&guns), tileData(&tiles) {}

void SaveData::Awake() {
    if (!IsSet(SaveKeys::isStart)) FirstLaunch();
    // Ownership is looked up in the store here, not in the catalogs, so this needs FirstLaunch's
    // keys but not LoadData.
    MendSelections();
    Wallet::Load();
    LoadData();
}

float SaveData::StartingSensitivity(int w, int h) {
    // Cast before dividing: an integer division would give 0 on a screen taller than wide.
    const float r = static_cast<float>(w) / static_cast<float>(h);
    const float x = r / 0.5625f;
    // 1080 × 1920 gives x = 1 and a result of 2.1. 1536 × 2048 gives r = 0.75, x² ≈ 1.78 and about
    // 3.73. A square screen gives x² ≈ 3.16, held at 2, so 4.2.
    return std::clamp(x * x, 1.f, 2.f) * 2.1f;
}

void SaveData::FirstLaunch() {
    Wallet::FirstLaunch();
    Prefs::SetInt(SaveKeys::currentSong, 0);
    // No gun or tile selection is written: an absent key reads 0, the item granted here.
    Prefs::SetInt(SaveKeys::Gun(0), 1);
    Prefs::SetInt(SaveKeys::Tile(0), 1);
    Prefs::SetInt(SaveKeys::Song(0), 1);
    Prefs::SetInt(SaveKeys::Song(1), 1);
    Prefs::SetInt(SaveKeys::Song(2), 1);
    Prefs::SetFloat(SaveKeys::sensitive,
                    StartingSensitivity(Engine::Screen::width(), Engine::Screen::height()));
    Prefs::SetInt(SaveKeys::music, 1);
    Prefs::SetFloat(SaveKeys::musicVolume, 0.f);
    Prefs::SetInt(SaveKeys::sound, 1);
    Prefs::SetFloat(SaveKeys::soundVolume, -10.f);
    Prefs::SetInt(SaveKeys::vibration, 1);
    // Last, so that a launch cut short before this point initialises again.
    Prefs::SetInt(SaveKeys::isStart, 1);
}

void SaveData::MendSelections() {
    // Range goes before ownership: an id outside the catalog becomes 0 first and then passes the
    // ownership test without a second warning.
    MendSelection(SaveKeys::currentSong, songData->Count(), "song");
    MendSelection(SaveKeys::currentGun, gunData->Count(), "gun");
    MendSelection(SaveKeys::currentTile, tileData->Count(), "tile skin");
    MendEquipped(SaveKeys::currentGun, SaveKeys::gun, "gun");
    MendEquipped(SaveKeys::currentTile, SaveKeys::tile, "tile skin");
}

void SaveData::LoadData() {
    // Ownership is keyed by position, scores by StoreKey, the same call RecordRound writes
    // through, so both meet at one key.
    for (std::size_t i = 0; i < songData->songInfos.size(); ++i) {
        SongInfo& s = songData->songInfos[i];
        const int id = static_cast<int>(i);
        // The player's own songs are theirs, and their keys are named by their audio, not their place.
        s.isBought = s.IsImported() || IsSet(SaveKeys::Song(id));
        s.normalScore = Prefs::GetInt(s.StoreKey(SaveKeys::songNormalScore));
        s.normalStar = Prefs::GetInt(s.StoreKey(SaveKeys::songNormalStar));
        s.hardScore = Prefs::GetInt(s.StoreKey(SaveKeys::songHardScore));
        s.hardStar = Prefs::GetInt(s.StoreKey(SaveKeys::songHardStar));
        s.endlessScore = Prefs::GetInt(s.StoreKey(SaveKeys::songEndlessScore));
        s.endlessStar = Prefs::GetInt(s.StoreKey(SaveKeys::songEndlessStar));
        s.isFavourite = IsSet(s.StoreKey(SaveKeys::loveSong));
    }
    for (std::size_t i = 0; i < gunData->gunInfos.size(); ++i)
        gunData->gunInfos[i].isBought = IsSet(SaveKeys::Gun(static_cast<int>(i)));
    for (std::size_t i = 0; i < tileData->tileInfos.size(); ++i)
        tileData->tileInfos[i].isBought = IsSet(SaveKeys::Tile(static_cast<int>(i)));
}

void SaveData::ResetData() {
    Prefs::DeleteAll();
    for (std::size_t i = 0; i < songData->songInfos.size(); ++i) {
        SongInfo& s = songData->songInfos[i];
        if (i >= 3) {
            s.isBought = false;
            s.isFavourite = false;
        }
        s.normalScore = s.normalStar = 0;
        s.hardScore = s.hardStar = 0;
        s.endlessScore = s.endlessStar = 0;
    }
    // From 1: item 0 is granted again by FirstLaunch, so it stays owned in memory too.
    for (std::size_t i = 1; i < gunData->gunInfos.size(); ++i) gunData->gunInfos[i].isBought = false;
    for (std::size_t i = 1; i < tileData->tileInfos.size(); ++i) tileData->tileInfos[i].isBought = false;
}

PlayMode SaveData::ModeOf(bool isLoop, bool isHard) {
    if (isLoop) return PlayMode::Endless;
    return isHard ? PlayMode::Hard : PlayMode::Normal;
}

bool SaveData::RecordRound(SongInfo& song, PlayMode mode, int score, int stars) {
    // A replay's round is a round already played: it is no new best.
    if (ReplayState::Playing()) return false;
    // The normal slot is the default; another mode redirects all four pointers together, so the
    // comparison and the writes below concern one mode.
    int* best = &song.normalScore;
    int* bestStars = &song.normalStar;
    const char* scoreKey = SaveKeys::songNormalScore;
    const char* starKey = SaveKeys::songNormalStar;
    if (mode == PlayMode::Hard) {
        best = &song.hardScore;
        bestStars = &song.hardStar;
        scoreKey = SaveKeys::songHardScore;
        starKey = SaveKeys::songHardStar;
    } else if (mode == PlayMode::Endless) {
        best = &song.endlessScore;
        bestStars = &song.endlessStar;
        scoreKey = SaveKeys::songEndlessScore;
        starKey = SaveKeys::songEndlessStar;
    }
    // An unset best reads 0, so a first round of 0 points stores nothing. Stars follow the score
    // even downwards: 3 stars at 900 points become 2 at 950.
    if (score <= *best) return false;
    *best = score;
    Prefs::SetInt(song.StoreKey(scoreKey), score);
    *bestStars = stars;
    Prefs::SetInt(song.StoreKey(starKey), stars);
    return true;
}

// Asks the store at each call, so a selection changed during the game is seen without another
// LoadData.
int SaveData::CurrentSongId(const SongData& songs) {
    return ReadSelection(SaveKeys::currentSong, songs.Count(), "song");
}
int SaveData::CurrentGunId(const GunData& guns) {
    return ReadSelection(SaveKeys::currentGun, guns.Count(), "gun");
}
int SaveData::CurrentTileId(const TileData& tiles) {
    return ReadSelection(SaveKeys::currentTile, tiles.Count(), "tile skin");
}

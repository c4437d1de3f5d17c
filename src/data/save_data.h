#pragma once
#include "data/gun_data.h"
#include "data/song_data.h"
#include "data/tile_data.h"
#include "platform/core/component.h"

// The three ways of playing a song; each keeps its own best score and stars.
enum class PlayMode {
    Normal = 0,
    Hard = 1,
    Endless = 2,
};

// Writes the starting state on the first launch of a fresh install and copies ownership,
// favourites, best scores and stars from the preference store into the catalogs on every
// launch. It must be created before anything reads the store at start-up.
class SaveData : public Engine::Component {
public:
    // The built-in catalogs.
    SaveData();
    SaveData(SongData& songs, GunData& guns, TileData& tiles);

    SongData* songData = nullptr;
    GunData* gunData = nullptr;
    TileData* tileData = nullptr;

    // Erases the whole store and puts the catalogs back to the starting ownership with no
    // scores or stars; nothing is written, so the next launch initialises the store again.
    void ResetData();

    // The mode slot of a round: endless if it loops, else hard, else normal.
    static PlayMode ModeOf(bool isLoop, bool isHard);
    // Stores the round as the song's best of that mode, stars included, if its score is
    // strictly greater than the stored best; otherwise writes nothing. True when it stored.
    static bool RecordRound(SongInfo& song, PlayMode mode, int score, int stars);

    // The stored selection as a position in its catalog; a value outside the catalog (a later
    // version shipped a shorter one) reads as item 0, with a log line.
    static int CurrentSongId(const SongData& songs);
    static int CurrentGunId(const GunData& guns);
    static int CurrentTileId(const TileData& tiles);

    // The first-launch sensitivity for a screen of w × h pixels: clamp((w/h ÷ 0.5625)², 1, 2) × 2.1.
    static float StartingSensitivity(int w, int h);

protected:
    void Awake() override;

private:
    void FirstLaunch();
    void LoadData();
    // A stored selection outside its catalog, or an equipped gun or skin that is not owned, is set
    // back to item 0 before anyone reads it.
    void MendSelections();
};

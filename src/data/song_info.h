#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AudioClip;
class Texture;
}

// One song of the catalog: authored content plus the player's state for it. Records are shared:
// every holder keeps a pointer to the catalog's own record, never a copy, so that a best score
// written in the play scene is what the song list shows. Copying is therefore disabled.
class SongInfo {
public:
    SongInfo() = default;
    SongInfo(const SongInfo&) = delete;
    SongInfo& operator=(const SongInfo&) = delete;
    SongInfo(SongInfo&&) = default;
    SongInfo& operator=(SongInfo&&) = default;

    int id = 0;
    std::string songName;
    std::string author;
    // Resource name of the song's audio ("songs/<key>"); its length is the length of a round.
    std::string audioClip;
    bool isBought = false;
    int coinsOpen = 0;
    // Resource name of the cover picture ("covers/<key>").
    std::string songImage;
    bool isFavourite = false;
    int normalStar = 0;
    int hardStar = 0;
    int endlessStar = 0;
    int normalScore = 0;
    int hardScore = 0;
    int endlessScore = 0;
    float bpm = 0.f;
    // Difficulty from 1 (gentle) to 10; 0 when the catalog does not say.
    int level = 0;
    // Length of the whole song in chart units.
    int noteLength = 0;
    // Only its size is used: the note count of the chart.
    std::vector<int> note;
    std::vector<float> noteStart;
    std::vector<float> noteEnd;
    std::vector<float> lengthOfNote;
    // Sideways place of each tile, in units of 0.9 × the lane half-width.
    std::vector<float> spawnPosition;
    // 0 single tile, 1 to 4 the long-tile variants, 10 invisible tile.
    std::vector<int> typeSpawn;

    // A song the player imported: the hash of its audio, which names its stored keys in place of
    // the id, so that built-in songs added later never shift them. Empty for built-in songs.
    std::string importKey;
    // An imported song's audio file (a built-in song names a resource in audioClip instead), and
    // the gain that brings it to the game's loudness.
    std::filesystem::path externalAudio;
    float gainDb = 0.f;
    // Greyed out: an imported song whose file is gone. It keeps its scores and cannot be played.
    bool isMissing = false;

    std::size_t NoteCount() const { return note.size(); }
    bool IsImported() const { return !importKey.empty(); }
    // A per-song key of the store: the prefix and the id, or the import key for imported songs.
    std::string StoreKey(const char* prefix) const {
        return prefix + (importKey.empty() ? std::to_string(id) : "My" + importKey);
    }

    // The cover picture, through the texture cache; null while no display is open.
    std::shared_ptr<Engine::Texture> LoadSongImage() const;
    // The song, streamed from disk; opened at the first call and kept. A missing file gives a
    // clip that plays as silence (and one log line); null only when the record names no clip.
    const std::shared_ptr<Engine::AudioClip>& LoadAudioClip() const;

private:
    mutable std::shared_ptr<Engine::AudioClip> audioClipAsset;
    mutable std::string loadedFrom;
};

#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CatalogError;
struct SongChartSource;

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
    // The chart. A catalog song's is read from the catalog's text by LoadChart(), at the song's
    // first round: empty until then.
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

    // Reads the chart from the catalog's text at the first call, with every check a chart must
    // pass; true when the chart is there to play. A broken chart is logged once, naming the file,
    // the record and the field, and leaves the song unplayable (ChartError says why).
    bool LoadChart();
    bool ChartRead() const { return !chartPending; }
    const CatalogError* ChartError() const { return chartError.get(); }
    // A hash of what the round plays (the chart and noteLength), known without reading the chart:
    // of the chart's text in the catalog, or of its numbers for a chart made in the game.
    std::uint64_t ChartHash() const;
    // The chart lists set in code stand from now on instead of the catalog's text (the chart is
    // read first, so none of it comes back later).
    void ReplaceChartText();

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
    friend class SongData;
    std::shared_ptr<const SongChartSource> chartSource;
    std::shared_ptr<const CatalogError> chartError;
    bool chartPending = false;
    mutable std::optional<std::uint64_t> chartHash;
    mutable std::shared_ptr<Engine::AudioClip> audioClipAsset;
    mutable std::string loadedFrom;
};

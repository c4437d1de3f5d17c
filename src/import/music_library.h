#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "import/auto_chart.h"
#include "platform/audio/music_analysis.h"

class SongData;
class SongInfo;

// One song the player brought: where it is, what the analysis made of it.
struct ImportedTrack {
    enum class State { Queued, Analysing, Ready, Failed, Missing };

    std::string hash;  // of the audio's bytes: the song's id in the store, stable across moves
                       // ("queued:" and the path while the file waits its turn, unread)
    int serial = 0;    // this track's own number for the run, kept when its hash becomes known
    std::filesystem::path path;
    std::string title, artist;
    State state = State::Queued;
    float progress = 0;   // 0..1 while analysing
    std::string problem;  // one line when Failed or Missing
    double seconds = 0;
    float bpm = 0;
    float gainDb = 0;
    AutoChart charts[3];  // by ChartLevel
    // Its record in the song catalog once Ready (or Missing with a known chart), else -1.
    int songId = -1;

    bool Playable() const { return state == State::Ready; }
};

// The player's own music ("My music"): files added by drop, by --import or through the music/
// folder of the data folder. Every file is analysed on one worker thread, never the main one;
// the result (the three charts and the analysis) is cached in the data folder under the hash of
// the audio's bytes, so a second import, a relaunch or a moved file costs no analysis. The worker
// also writes the list of songs (mymusic.json) before it hands a song over, so a song is on disk
// before the game shows it, and the main thread never waits on the disk. Finished songs join the
// song catalog after the built-in ones, one per frame, so built-in ids and keys never shift;
// their stored keys use the hash instead of the id.
class MusicLibrary {
public:
    struct Settings {
        Engine::MusicAnalysisSettings analysis;
        // Songs the catalog keeps room for; records never move, since everyone holds pointers.
        std::size_t maxSongs = 500;
    };

    MusicLibrary(std::filesystem::path dataDir, SongData& songs, Settings settings);
    MusicLibrary(std::filesystem::path dataDir, SongData& songs);
    ~MusicLibrary();
    MusicLibrary(const MusicLibrary&) = delete;
    MusicLibrary& operator=(const MusicLibrary&) = delete;

    // The one library of the running game, or null before boot made it.
    static MusicLibrary* Instance();
    static void SetInstance(MusicLibrary* library);

    // Reads the list of known songs and the cache; songs whose file is gone are Missing.
    void Load();
    // Files and folders (searched recursively for audio). Returns how many files were queued;
    // hashing and analysis happen on the worker thread.
    int Import(const std::vector<std::filesystem::path>& paths);
    // The music/ folder inside the data folder, created if missing.
    std::filesystem::path MusicFolder() const;
    int ScanMusicFolder();
    // Stops the analysis of one song (it becomes Failed, "cancelled"); a queued one is dropped.
    void Cancel(const std::string& hash);
    // The key of a file that waits its turn, before the worker has read it.
    static std::string QueuedKey(const std::filesystem::path& file);
    // Main thread, every frame: takes in the worker's progress and at most one finished song.
    void Pump();
    // For tests and the command line: pumps until no work is left or the time runs out.
    bool WaitIdle(double seconds);
    // No song queued, being analysed or waiting for the main thread.
    bool Idle() const;
    // Songs the worker has finished (saved, listed) that the main thread has not taken in yet.
    int Finished() const;
    // For a frame loop that sleeps while nothing moves: 0 while the worker has something for the
    // next frame, a tenth of a second while it works (its progress moves), else infinity.
    double SecondsToNextChange() const;

    const std::vector<ImportedTrack>& Tracks() const { return tracks; }
    const ImportedTrack* Find(const std::string& hash) const;
    const ImportedTrack* ForSong(int songId) const;
    // Analyses run since start (a cache hit runs none).
    int AnalysesRun() const { return analysesRun.load(); }

    // The level the player chose for a song; stored per song.
    ChartLevel Level(const std::string& hash) const;
    void SetLevel(const std::string& hash, ChartLevel level);

    // Counts the changes a list shows (a track added, its state, title or chosen level), but not
    // progress, which a list reads in place: unchanged, nothing needs redrawing.
    unsigned Revision() const { return revision; }

    // Called on the main thread whenever a track changes (a list redraws its entry).
    std::function<void(const ImportedTrack&)> onChanged;

private:
    struct Job {
        std::filesystem::path path;
        std::string knownHash;  // set when the hash is already known (a relaunch re-analysing)
    };
    struct Result {
        std::filesystem::path path;
        std::string hash;
        ImportedTrack::State state = ImportedTrack::State::Failed;
        float progress = 0;
        bool fromCache = false;
        bool final = false;
        Engine::MusicAnalysis analysis;  // summary only when final and analysed
        ImportedTrack track;
    };

    void Worker();
    void Process(const Job& job);
    void Post(Result r);
    void Apply(Result& r);
    ImportedTrack* FindMutable(const std::string& hash);
    void JoinCatalog(ImportedTrack& t);
    void ApplyChart(ImportedTrack& t);
    // Worker thread: the song's line in the list file, written at once.
    void Remember(const ImportedTrack& t);
    void WriteList() const;
    bool ReadCache(const std::string& hash, ImportedTrack& out) const;
    void WriteCache(const ImportedTrack& t, const Engine::MusicAnalysis& a) const;
    std::filesystem::path CacheDir() const;

    std::filesystem::path dataDir;
    SongData* songs;
    Settings settings;
    std::vector<ImportedTrack> tracks;
    unsigned revision = 0;
    int serials = 0;
    ImportedTrack& AddTrack(ImportedTrack t);

    // What the list file holds; written by the worker, read by Load.
    struct ListEntry {
        std::string hash, path, title, artist;
    };
    mutable std::mutex listMutex;
    std::vector<ListEntry> listed;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::vector<Result> results;
    std::string current;  // hash being analysed
    std::filesystem::path currentPath;
    std::atomic<bool> cancelCurrent{false};
    std::vector<std::string> cancelled;
    bool stopping = false;
    int pending = 0;  // jobs queued or running
    std::atomic<int> analysesRun{0};
    std::thread worker;
};

/*
 * Turns audio files into playable catalog songs. Import and Load queue jobs; one worker thread
 * hashes each file, takes its charts from the cache or analyses the music, and posts results.
 * Pump, called on the main thread, applies them to the track list and the song catalog. The mutex
 * guards the queue, the results and the cancel state, and listMutex guards the saved list. The
 * tracks have no lock, because the worker's own functions never touch them.
 */
#include "import/music_library.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

#include "data/save_keys.h"
#include "data/song_data.h"
#include "import/music_cover.h"
#include "platform/core/log.h"
#include "platform/render/png_image.h"
#include "platform/storage/prefs.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Not owned: SetInstance stores the pointer, and the library's destructor clears it if it is still
// the one stored.
MusicLibrary* g_instance = nullptr;

// Bumped whenever the analysis or the charts change, so old caches are made again.
constexpr int kCacheVersion = 7;
constexpr const char* kListFile = "mymusic.json";
// A prefix: the song's hash follows it, so each song keeps its own level.
constexpr const char* kLevelKey = "MyMusicLevel";
constexpr int kCoverSize = 256;
// The analysis thread's scheduling priority: 10 steps below the main thread.
constexpr int kWorkerNice = 10;
// How often a sleeping frame loop wakes to move an analysis's progress bar.
constexpr double kProgressStepSeconds = 0.1;

// "my_song.mp3" becomes "my song"; an empty stem becomes "Untitled".
std::string TitleFromFileName(const fs::path& p) {
    std::string stem = p.stem().string();
    std::replace(stem.begin(), stem.end(), '_', ' ');
    return stem.empty() ? "Untitled" : stem;
}

// What was written to a file (or a folder's entries) is on the disk when this returns.
bool FlushToDisk(const fs::path& path, bool folder) {
    // Reading rights are enough for fsync here. O_DIRECTORY makes the open fail if the path is not
    // a folder.
    const int fd = ::open(path.c_str(), O_RDONLY | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    // The result is kept first, so the descriptor is closed whether or not the flush worked.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Written aside, flushed to the disk and renamed over the old file, so that neither a crash nor a
// power cut leaves half a file. Worker thread only: the flushes can take a while on a busy disk.
bool WriteFileAtomically(const fs::path& file, const std::string& text) {
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // replaces the old file in one step.
    fs::path temp = file;
    temp += ".part";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return false;
    // The order matters: fflush hands stdio's buffer to the system, and only then can fsync put
    // all of it on the disk. Each call stands before "&& ok", so it runs even after an earlier
    // failure and the file is closed in every case.
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    ok = std::fflush(out) == 0 && ok;
    ok = ::fsync(::fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    // After a failed write the old file is still untouched; only the partial copy is removed.
    if (!ok) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    // The rename itself is on the disk once the folder is.
    FlushToDisk(file.parent_path(), true);
    return true;
}

// Each tile is an array of four values: time, position, length, kind. ChartFromJson reads them by
// index, so both functions must change together, along with kCacheVersion. The chart's shortestGap
// is not stored.
json ChartToJson(const AutoChart& c) {
    json t = json::array();
    for (const AutoTile& x : c.tiles) t.push_back({x.time, x.position, x.length, x.kind});
    return t;
}

// Returns false for a wrong shape and throws for a wrong value type, which ReadCache catches. On
// failure the chart may be half filled, so callers should pass one they can throw away.
bool ChartFromJson(const json& j, AutoChart& c) {
    if (!j.is_array()) return false;
    c.tiles.clear();
    for (const json& x : j) {
        if (!x.is_array() || x.size() != 4) return false;
        AutoTile t;
        t.time = x[0].get<double>();
        // Out-of-range values are pulled in, not refused: a position of 1.4 becomes 1, and a kind
        // of 7 becomes 4 on the line below.
        t.position = std::clamp(x[1].get<float>(), -1.f, 1.f);
        t.length = x[2].get<double>();
        t.kind = std::clamp(x[3].get<int>(), 0, 4);
        // Tiles must be in time order. Equal times pass, but one step backwards rejects the whole
        // chart.
        if (!c.tiles.empty() && t.time < c.tiles.back().time) return false;
        c.tiles.push_back(t);
    }
    return true;
}

}  // namespace

MusicLibrary* MusicLibrary::Instance() { return g_instance; }
void MusicLibrary::SetInstance(MusicLibrary* library) { g_instance = library; }

MusicLibrary::MusicLibrary(fs::path dir, SongData& s) : MusicLibrary(std::move(dir), s, Settings{}) {}

MusicLibrary::MusicLibrary(fs::path dir, SongData& s, Settings set)
    : dataDir(std::move(dir)), songs(&s), settings(set) {
    // Records are held by pointer everywhere: room for every import now, so none ever moves.
    songs->songInfos.reserve(songs->songInfos.size() + settings.maxSongs);
    // Started in the body, when every member is already built, since the thread uses them at once.
    worker = std::thread([this] { Worker(); });
}

MusicLibrary::~MusicLibrary() {
    {
        // The flags are set under the lock, so the worker cannot test its wait condition, miss the
        // change and then sleep through the notification.
        std::lock_guard lock(mutex);
        stopping = true;
        // The running analysis holds a pointer to this flag; join below has to wait for that
        // analysis to return.
        cancelCurrent = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    if (g_instance == this) g_instance = nullptr;
}

fs::path MusicLibrary::MusicFolder() const { return dataDir / "music"; }
// Holds two files per song, named by its hash: the .json cache and the .png cover.
fs::path MusicLibrary::CacheDir() const { return dataDir / "library" / "mymusic"; }

// Rebuilds the tracks from the saved list. A cached song joins the catalog at once, even if its
// audio file is gone; one with a file but no cache is queued for analysis; one with neither is
// listed as missing.
void MusicLibrary::Load() {
    const fs::path file = dataDir / kListFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    json list;
    try {
        std::ifstream in(file);
        list = json::parse(in);
        // A file that parses but holds no song array is thrown into the same handler as one that
        // does not parse.
        if (!list.is_object() || !list.value("songs", json()).is_array()) throw std::runtime_error("no song list");
    } catch (const std::exception& e) {
        // Keep the unreadable list for whoever wants to look at it; the songs are found again by import.
        const fs::path aside = fs::path(file).concat(".corrupt");
        fs::rename(file, aside, ec);
        Engine::Log::Errorf("My music: {} cannot be read ({}); moved aside to {}", file.string(), e.what(),
                            aside.string());
        return;
    }
    // The worker's Remember changes the same list, so it is locked for the whole loop. The queue's
    // mutex is taken inside this lock further down; code that holds that mutex must therefore not
    // ask for listMutex.
    std::unique_lock listLock(listMutex);
    for (const json& e : list["songs"]) {
        if (!e.is_object() || !e.value("hash", json()).is_string() || !e.value("path", json()).is_string()) continue;
        ImportedTrack t;
        t.hash = e["hash"].get<std::string>();
        // The hash becomes part of the cache's file names and of the settings key, so only 16
        // lowercase hex digits are accepted.
        if (t.hash.size() != 16 || t.hash.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
        // A hash listed twice gives one track, from its first entry.
        if (Find(t.hash)) continue;
        t.path = e["path"].get<std::string>();
        // A hand-edited list may hold anything: a title or artist that is not text is left out.
        const json& title = e.value("title", json());
        const json& artist = e.value("artist", json());
        t.title = title.is_string() ? title.get<std::string>() : TitleFromFileName(t.path);
        t.artist = artist.is_string() ? artist.get<std::string>() : std::string();
        // Every song stays listed, a missing one too, so it keeps its place and its scores.
        if (std::none_of(listed.begin(), listed.end(), [&](const ListEntry& l) { return l.hash == t.hash; }))
            listed.push_back({t.hash, t.path.string(), t.title, t.artist});
        // Runs after the title and artist are set, because ReadCache fills those two only where
        // they are empty.
        const bool cached = ReadCache(t.hash, t);
        if (!fs::exists(t.path, ec)) {
            t.state = ImportedTrack::State::Missing;
            t.problem = "the file is gone: " + t.path.string();
            ImportedTrack& missing = AddTrack(std::move(t));
            // Without a cache there are no charts to play, so such a track stays out of the
            // catalog.
            if (cached) JoinCatalog(missing);
            continue;
        }
        if (cached) {
            t.state = ImportedTrack::State::Ready;
            JoinCatalog(AddTrack(std::move(t)));
            continue;
        }
        t.state = ImportedTrack::State::Queued;
        const fs::path p = t.path;
        const std::string h = t.hash;
        AddTrack(std::move(t));
        std::lock_guard lock(mutex);
        // The hash goes along, so the worker does not have to read the file just to compute it.
        jobs.push_back({p, h});
        ++pending;
    }
    listLock.unlock();
    ++revision;
    wake.notify_all();
}

int MusicLibrary::Import(const std::vector<fs::path>& paths) {
    std::vector<fs::path> files;
    for (const fs::path& p : paths) {
        std::error_code ec;
        const fs::path abs = fs::absolute(p, ec);
        if (fs::is_directory(abs, ec)) {
            // With an error code instead of exceptions, a folder that fails midway ends its own
            // walk; the files found so far are kept.
            for (auto it = fs::recursive_directory_iterator(abs, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec) && Engine::LooksLikeAudioFile(it->path())) files.push_back(it->path());
        } else if (fs::is_regular_file(abs, ec)) {
            // A file named on purpose is tried whatever its name; the analysis says if it is not audio.
            files.push_back(abs);
        } else {
            Engine::Log::Warningf("My music: {} is neither a file nor a folder", p.string());
        }
    }
    // Directory walks come in no fixed order; sorting makes the queue follow the paths.
    std::sort(files.begin(), files.end());
    std::vector<fs::path> added;
    {
        std::lock_guard lock(mutex);
        for (const fs::path& f : files) {
            // A file that failed (or was cancelled) may be tried again.
            const bool known = std::any_of(tracks.begin(), tracks.end(), [&](const ImportedTrack& t) {
                return t.path == f && t.state != ImportedTrack::State::Missing && t.state != ImportedTrack::State::Failed;
            });
            // Also catches repeats within one call: if a folder and a file inside it are both
            // given, the second copy of the path finds the first already queued.
            const bool waiting = std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return j.path == f; });
            if (known || waiting) continue;
            // An empty hash tells the worker to compute it from the file's content.
            jobs.push_back({f, {}});
            ++pending;
            added.push_back(f);
        }
    }
    // The worker may finish a file before the loop below lists it. That does no harm, as its
    // result waits until Pump runs on the main thread.
    wake.notify_all();
    // Each file is on the list at once, waiting its turn; it takes its hash when the worker reads it.
    for (const fs::path& f : added) {
        // A retry reuses the failed line, which keeps its place and serial, so no second line
        // appears for the same file.
        auto failed = std::find_if(tracks.begin(), tracks.end(), [&](const ImportedTrack& t) {
            return t.path == f && t.state == ImportedTrack::State::Failed;
        });
        ImportedTrack& t = failed != tracks.end() ? *failed : AddTrack({});
        t.hash = QueuedKey(f);
        t.path = f;
        t.title = TitleFromFileName(f);
        t.state = ImportedTrack::State::Queued;
        t.problem.clear();
        t.progress = 0;
    }
    if (!added.empty()) ++revision;
    const int queued = static_cast<int>(added.size());
    if (queued > 0) Engine::Log::Infof("My music: {} file(s) queued for analysis", queued);
    return queued;
}

// Safe to call repeatedly, since Import skips files that are known or waiting. Returns how many
// files were newly queued.
int MusicLibrary::ScanMusicFolder() {
    std::error_code ec;
    fs::create_directories(MusicFolder(), ec);
    return Import({MusicFolder()});
}

// Stands in for the hash until the file has been read: "queued:/music/a.mp3". The colon keeps it
// apart from the hex hashes in the saved list.
std::string MusicLibrary::QueuedKey(const fs::path& file) { return "queued:" + file.string(); }

// The reference points into a vector and holds only until the next track is added or erased. The
// serial stays with the track when its hash changes from the queued key to the real one.
ImportedTrack& MusicLibrary::AddTrack(ImportedTrack t) {
    t.serial = ++serials;
    tracks.push_back(std::move(t));
    return tracks.back();
}

void MusicLibrary::Cancel(const std::string& hash) {
    // Only a file without a real hash takes this branch. A track queued by Load already has its
    // hash and is handled by the code at the end.
    if (ImportedTrack* t = FindMutable(hash); t && t->state == ImportedTrack::State::Queued &&
                                                hash.rfind("queued:", 0) == 0) {
        std::lock_guard lock(mutex);
        auto job = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.path == t->path; });
        if (job != jobs.end()) {
            // Not read yet: it leaves the queue.
            jobs.erase(job);
            // The worker lowers this count only for jobs it takes, so a job removed here must be
            // counted off here, or Idle would never be true again.
            --pending;
            t->state = ImportedTrack::State::Failed;
            t->problem = "cancelled";
            ++revision;
            return;
        }
        // The worker is reading it: its analysis stops as soon as it starts.
        if (currentPath == t->path) cancelCurrent = true;
        return;
    }
    std::lock_guard lock(mutex);
    if (current == hash) cancelCurrent = true;
    cancelled.push_back(hash);
}

// The pointer goes into the track vector, so look the song up again after tracks are added or
// erased.
const ImportedTrack* MusicLibrary::Find(const std::string& hash) const {
    for (const ImportedTrack& t : tracks)
        if (t.hash == hash) return &t;
    return nullptr;
}

ImportedTrack* MusicLibrary::FindMutable(const std::string& hash) {
    // The cast is sound because this method is not const, so the tracks themselves can be changed.
    return const_cast<ImportedTrack*>(Find(hash));
}

const ImportedTrack* MusicLibrary::ForSong(int songId) const {
    // A negative songId marks a track without a catalog entry; without the second test, asking for
    // -1 could return such a track.
    for (const ImportedTrack& t : tracks)
        if (t.songId == songId && songId >= 0) return &t;
    return nullptr;
}

ChartLevel MusicLibrary::Level(const std::string& hash) const {
    // Stored one higher than the enum: easy 1, medium 2, hard 3. A stored 0 or 9 gives -1 or 8
    // here, and the range test turns both into medium.
    const int v = Engine::Prefs::GetInt(kLevelKey + hash, static_cast<int>(ChartLevel::Medium) + 1) - 1;
    return v >= 0 && v <= 2 ? static_cast<ChartLevel>(v) : ChartLevel::Medium;
}

void MusicLibrary::SetLevel(const std::string& hash, ChartLevel level) {
    Engine::Prefs::SetInt(kLevelKey + hash, static_cast<int>(level) + 1);
    ++revision;
    if (ImportedTrack* t = FindMutable(hash)) {
        // The track holds the charts of all three levels, so a change of level needs no new
        // analysis.
        ApplyChart(*t);
        if (onChanged) onChanged(*t);
    }
}

// ---- Worker thread -------------------------------------------------------------------------

void MusicLibrary::Worker() {
    // Below the game's own threads: where cores are scarce, the frame comes first and the
    // analysis takes what is left. (On Linux a nice value is per thread.)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            // The condition is tested before sleeping, so jobs queued while the worker was busy
            // are not missed, and a spurious wake-up goes back to sleep.
            wake.wait(lock, [&] { return stopping || !jobs.empty(); });
            // Stopping wins over waiting jobs: whatever is still queued is dropped.
            if (stopping) return;
            job = std::move(jobs.front());
            jobs.pop_front();
            // Cleared under the same lock that names the new job, so a cancel meant for the
            // previous job cannot stop this one.
            cancelCurrent = false;
            current = job.knownHash;
            currentPath = job.path;
        }
        Process(job);
        std::lock_guard lock(mutex);
        current.clear();
        currentPath.clear();
        // Lowered only after Process has posted its final result, so there is no moment when the
        // work looks done while its result is still to come.
        --pending;
    }
}

void MusicLibrary::Post(Result r) {
    std::lock_guard lock(mutex);
    // Progress replaces the previous progress of the same song, so a slow frame never piles them up.
    if (!r.final)
        for (Result& old : results)
            if (!old.final && old.hash == r.hash) {
                // If 0.2 and then 0.3 arrive between two frames, one entry with 0.3 is left. Final
                // results are never merged.
                old.progress = r.progress;
                return;
            }
    results.push_back(std::move(r));
}

// Runs on the worker and posts exactly one final result on every path: unreadable, cached, failed
// or ready. Apply relies on it to move the file's line out of its waiting state.
void MusicLibrary::Process(const Job& job) {
    Result r;
    r.path = job.path;
    r.hash = job.knownHash.empty() ? Engine::HashFileContent(job.path) : job.knownHash;
    r.final = true;
    if (r.hash.empty()) {
        r.track.problem = "cannot be read";
        // No content means no hash, so the path serves as the key and each unreadable file gets
        // its own line.
        r.hash = "unreadable:" + job.path.string();
        Post(std::move(r));
        return;
    }
    {
        std::lock_guard lock(mutex);
        // From here on Cancel can match the job by its hash; a new file was known only by its path
        // until now.
        current = r.hash;
        if (std::find(cancelled.begin(), cancelled.end(), r.hash) != cancelled.end()) cancelCurrent = true;
    }
    // A song seen before, here or under another name: its cache holds everything.
    if (ReadCache(r.hash, r.track)) {
        r.fromCache = true;
        r.state = ImportedTrack::State::Ready;
        r.track.hash = r.hash;
        r.track.path = job.path;
        if (r.track.title.empty()) r.track.title = TitleFromFileName(job.path);
        Remember(r.track);
        Post(std::move(r));
        return;
    }
    {
        // Posted before the analysis begins, so the line changes from waiting to analysing without
        // needing a first progress report.
        Result started;
        started.path = job.path;
        started.hash = r.hash;
        started.state = ImportedTrack::State::Analysing;
        Post(std::move(started));
    }
    ++analysesRun;
    const std::string hash = r.hash;
    Engine::MusicAnalysis a = Engine::AnalyseMusic(job.path, settings.analysis, &cancelCurrent, [&](float p) {
        Result step;
        step.hash = hash;
        step.path = job.path;
        step.state = ImportedTrack::State::Analysing;
        step.progress = p;
        // Post takes the lock itself, so none may be held around the analysis call.
        Post(std::move(step));
    });
    if (!a.ok()) {
        r.state = ImportedTrack::State::Failed;
        r.track.problem = a.error;
        Post(std::move(r));
        return;
    }
    ImportedTrack& t = r.track;
    t.hash = hash;
    t.path = job.path;
    t.title = a.title.empty() ? TitleFromFileName(job.path) : a.title;
    t.artist = a.artist;
    t.seconds = a.seconds;
    t.bpm = a.bpm;
    t.gainDb = a.gainDb;
    // All three are made now because the analysis itself is not kept in memory afterwards.
    for (ChartLevel l : {ChartLevel::Easy, ChartLevel::Medium, ChartLevel::Hard})
        t.charts[static_cast<int>(l)] = MakeAutoChart(a, l);
    // The cache comes before the list: if the program dies between the two, the next import of the
    // file finds the cache by its hash.
    WriteCache(t, a);
    Remember(t);
    r.state = ImportedTrack::State::Ready;
    Post(std::move(r));
}

// Adds a new song to the saved list, or updates the entry with the same hash. The file is written
// only if the entry may have changed.
void MusicLibrary::Remember(const ImportedTrack& t) {
    std::lock_guard lock(listMutex);
    auto known = std::find_if(listed.begin(), listed.end(), [&](const ListEntry& l) { return l.hash == t.hash; });
    if (known == listed.end()) {
        if (listed.size() >= settings.maxSongs) return;  // the catalog has no room for it either
        listed.push_back({t.hash, t.path.string(), t.title, t.artist});
    } else if (known->path != t.path.string()) {
        std::error_code ec;
        // The same music under a second name stays one song at its first place; a moved file is
        // found at its new one and keeps the title it was listed with.
        if (fs::exists(known->path, ec)) return;
        known->path = t.path.string();
    } else {
        known->title = t.title;
        known->artist = t.artist;
    }
    // Still under listMutex, which WriteList needs but does not take itself.
    WriteList();
}

void MusicLibrary::WriteList() const {
    json list = {{"version", 1}, {"songs", json::array()}};
    for (const ListEntry& l : listed)
        list["songs"].push_back({{"hash", l.hash}, {"path", l.path}, {"title", l.title}, {"artist", l.artist}});
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // The whole list is rewritten each time, so entries of missing songs are saved again too.
    if (!WriteFileAtomically(dataDir / kListFile, list.dump(1)))
        Engine::Log::Warningf("My music: cannot save the list of songs in {}", dataDir.string());
}

// Fills the output only when everything was read and checked; on false it is left as it was. Load
// calls it on the main thread and Process on the worker, which works because it touches no shared
// member.
bool MusicLibrary::ReadCache(const std::string& hash, ImportedTrack& out) const {
    const fs::path file = CacheDir() / (hash + ".json");
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    try {
        std::ifstream in(file);
        const json j = json::parse(in);
        // A cache without a version reads as 0 and is refused like an outdated one.
        if (j.value("version", 0) != kCacheVersion) return false;
        ImportedTrack t;
        t.hash = hash;
        t.title = j.at("title").get<std::string>();
        t.artist = j.value("artist", std::string());
        t.seconds = j.at("seconds").get<double>();
        t.bpm = j.at("bpm").get<float>();
        t.gainDb = std::clamp(j.at("gainDb").get<float>(), -40.f, 24.f);
        const json& charts = j.at("charts");
        for (ChartLevel l : {ChartLevel::Easy, ChartLevel::Medium, ChartLevel::Hard}) {
            AutoChart& c = t.charts[static_cast<int>(l)];
            c.bpm = t.bpm;
            c.seconds = t.seconds;
            // A missing level makes at() throw, which ends in the handler below; a misshapen chart
            // returns false.
            if (!ChartFromJson(charts.at(ChartLevelName(l)), c)) return false;
        }
        // MakeAutoChart builds easier charts as subsets of the harder ones, so easy has the fewest
        // tiles and this one test covers all three.
        if (t.charts[static_cast<int>(ChartLevel::Easy)].tiles.size() < SongData::minimumNotes) return false;
        // What the caller already knows of the song (its path, a title from the list) stays.
        out.hash = t.hash;
        if (out.title.empty()) out.title = t.title;
        if (out.artist.empty()) out.artist = t.artist;
        out.seconds = t.seconds;
        out.bpm = t.bpm;
        out.gainDb = t.gainDb;
        for (int k = 0; k < 3; ++k) out.charts[k] = std::move(t.charts[k]);
        return true;
    } catch (const std::exception& e) {
        Engine::Log::Warningf("My music: the cache {} is unreadable ({}); analysing again", file.string(), e.what());
        return false;
    }
}

void MusicLibrary::WriteCache(const ImportedTrack& t, const Engine::MusicAnalysis& a) const {
    std::error_code ec;
    fs::create_directories(CacheDir(), ec);
    json onsets = json::array();
    // Times are rounded to 0.1 ms and sustains to 1 ms to keep the file small: 12.34567 s is
    // stored as 12.3457.
    for (const Engine::MusicOnset& o : a.onsets)
        onsets.push_back({std::round(o.time * 1e4) / 1e4, o.strength, o.midi, o.pitchConfidence,
                          std::round(o.sustain * 1e3) / 1e3, o.startsNote});
    json j = {{"version", kCacheVersion},
              {"title", t.title},
              {"artist", t.artist},
              {"seconds", t.seconds},
              {"bpm", t.bpm},
              {"gainDb", t.gainDb},
              {"lufs", a.integratedLufs},
              {"peakDb", a.samplePeakDb},
              {"bands", {a.bandShare[0], a.bandShare[1], a.bandShare[2]}},
              {"beats", a.beats},
              {"onsets", std::move(onsets)},
              {"charts", json::object()}};
    for (ChartLevel l : {ChartLevel::Easy, ChartLevel::Medium, ChartLevel::Hard})
        j["charts"][ChartLevelName(l)] = ChartToJson(t.charts[static_cast<int>(l)]);
    const fs::path file = CacheDir() / (t.hash + ".json");
    // A failed write is only logged: the charts are already in the track, so the song can still be
    // played in this session.
    if (!WriteFileAtomically(file, j.dump()))
        Engine::Log::Warningf("My music: cannot write the cache {}; the song will be analysed again next time",
                              file.string());

    CoverTraits traits;
    for (int b = 0; b < 3; ++b) traits.bandShare[b] = a.bandShare[b];
    traits.bpm = a.bpm;
    const AutoChart& hard = t.charts[static_cast<int>(ChartLevel::Hard)];
    // 540 tiles in 180 s give 3 per second; a length of zero falls back to 2 instead of dividing
    // by it.
    traits.tilesPerSecond = a.seconds > 0 ? static_cast<float>(hard.tiles.size() / a.seconds) : 2.f;
    traits.contour = CoverContour(a.energyDb);
    traits.hash = t.hash;
    const std::vector<uint8_t> px = DrawMusicCover(traits, kCoverSize);
    std::string error;
    // Written aside and renamed, so the menu never reads half a picture.
    const fs::path cover = CacheDir() / (t.hash + ".png");
    const fs::path part = CacheDir() / (t.hash + ".png.part");
    if (!Engine::PngImage::Write(part, px.data(), kCoverSize, kCoverSize, 4, error)) {
        Engine::Log::Warningf("My music: cannot save the cover of {} ({})", t.title, error);
        // Only the picture is lost; the charts were saved above.
        return;
    }
    // Flushed before the rename, so the final name does not come to stand for contents that are
    // not on the disk yet.
    FlushToDisk(part, false);
    fs::rename(part, cover, ec);
    if (ec) Engine::Log::Warningf("My music: cannot save the cover of {} ({})", t.title, ec.message());
    FlushToDisk(CacheDir(), true);
}

// ---- Main thread ---------------------------------------------------------------------------

void MusicLibrary::Pump() {
    // Everything in the order it came, but at most one finished song: a finished song joins the
    // catalog and gets its entry, so one per frame keeps an album's worth of cache hits from
    // landing in a single frame. The progress after it comes along (the next song's start), so
    // the list changes once, not in two frames one after the other.
    std::vector<Result> done;
    {
        std::lock_guard lock(mutex);
        if (results.empty()) return;
        const auto final = [](const Result& r) { return r.final; };
        auto end = std::find_if(results.begin(), results.end(), final);
        // The range ends just before the second finished song. From progress A, final A, progress
        // B, final B, the first three are taken and final B waits for the next call.
        if (end != results.end()) end = std::find_if(end + 1, results.end(), final);
        done.assign(std::make_move_iterator(results.begin()), std::make_move_iterator(end));
        results.erase(results.begin(), end);
    }
    // Applied after the lock is released, because onChanged may call back into methods that take
    // the same non-recursive mutex.
    for (Result& r : done) Apply(r);
}

// Merges one result into the tracks: first the waiting line is settled, then progress, failure and
// success are handled in turn.
void MusicLibrary::Apply(Result& r) {
    ImportedTrack* t = FindMutable(r.hash);
    // The file's waiting line becomes the song, or goes if the song is already known.
    if (ImportedTrack* waiting = FindMutable(QueuedKey(r.path)); waiting && waiting != t) {
        if (!t) {
            // The line is renamed in place, so a new song keeps the position and serial it had
            // while queued.
            waiting->hash = r.hash;
            t = waiting;
        } else {
            tracks.erase(tracks.begin() + (waiting - tracks.data()));
            // Erasing shifts the elements behind it, so the earlier pointer may now point at the
            // wrong track.
            t = FindMutable(r.hash);
        }
        ++revision;
    }
    if (!r.final) {
        if (!t) {
            ImportedTrack fresh;
            fresh.hash = r.hash;
            fresh.path = r.path;
            fresh.title = TitleFromFileName(r.path);
            t = &AddTrack(std::move(fresh));
        }
        // A second copy of a playable song is analysed again if the cache is gone; its progress
        // must not take the ready song back to analysing.
        if (t->state == ImportedTrack::State::Ready) return;
        // The revision moves once, on entering this state. Later steps are reported through
        // onChanged alone.
        if (t->state != ImportedTrack::State::Analysing) ++revision;
        t->state = ImportedTrack::State::Analysing;
        t->progress = r.progress;
        if (onChanged) onChanged(*t);
        return;
    }
    if (r.state != ImportedTrack::State::Ready) {
        const std::string line = fmt::format("My music: {} cannot be played: {}", r.path.string(), r.track.problem);
        // A cancel is the player's own choice, not a fault.
        if (r.track.problem == "cancelled") Engine::Log::Info(line);
        else Engine::Log::Warning(line);
        if (!t) {
            ImportedTrack fresh;
            fresh.hash = r.hash;
            fresh.path = r.path;
            fresh.title = TitleFromFileName(r.path);
            t = &AddTrack(std::move(fresh));
        }
        t->state = ImportedTrack::State::Failed;
        t->problem = r.track.problem;
        t->progress = 0;
        ++revision;
        if (onChanged) onChanged(*t);
        return;
    }
    // A result for the same path is not a duplicate and goes on to refresh the track.
    if (t && t->state == ImportedTrack::State::Ready && t->path != r.path) {
        // The same music under a second name: one song.
        Engine::Log::Infof("My music: {} is the same music as {}", r.path.string(), t->path.string());
        return;
    }
    if (t && t->state == ImportedTrack::State::Missing) {
        Engine::Log::Infof("My music: found {} again at {}", t->title, r.path.string());
        if (t->songId >= 0)
            if (SongInfo* s = songs->Find(t->songId)) {
                s->isMissing = false;
                s->externalAudio = r.path;
            }
    }
    if (!t) t = &AddTrack({});
    // The assignment below replaces the whole track with the worker's copy, which knows neither
    // the catalog id nor the serial, so both are saved first.
    const int songId = t->songId;
    const int serial = t->serial;
    // Only a missing song that has turned up again keeps its listed title; any other track takes
    // the title from the result.
    const std::string keptTitle = t->title.empty() || t->state != ImportedTrack::State::Missing ? std::string() : t->title;
    *t = std::move(r.track);
    t->hash = r.hash;
    t->path = r.path;
    t->songId = songId;
    t->serial = serial;
    if (!keptTitle.empty()) t->title = keptTitle;
    t->state = ImportedTrack::State::Ready;
    t->progress = 1;
    t->problem.clear();
    if (r.fromCache) Engine::Log::Infof("My music: {} from the cache, no analysis needed", t->title);
    else Engine::Log::Infof("My music: {} analysed ({} tiles on hard)", t->title,
                            t->charts[static_cast<int>(ChartLevel::Hard)].tiles.size());
    // Comes before onChanged, because a full catalog turns the state to failed here and listeners
    // should see the final state.
    JoinCatalog(*t);
    ++revision;
    if (onChanged) onChanged(*t);
}

// Creates the track's catalog entry, or refreshes the one it has, so it can be called again for a
// song that is already in.
void MusicLibrary::JoinCatalog(ImportedTrack& t) {
    SongInfo* s = t.songId >= 0 ? songs->Find(t.songId) : nullptr;
    if (!s) {
        // The constructor reserved all the room there is. Growing past it would move every record
        // and leave the pointers held elsewhere dangling.
        if (songs->songInfos.size() >= songs->songInfos.capacity()) {
            Engine::Log::Warningf("My music: no room for {} (at most {} songs)", t.title, settings.maxSongs);
            t.state = ImportedTrack::State::Failed;
            t.problem = "My music is full";
            return;
        }
        SongInfo& added = songs->songInfos.emplace_back();
        // The id is the record's index: with 40 records before it, the new song gets 40.
        added.id = static_cast<int>(songs->songInfos.size() - 1);
        added.importKey = t.hash;
        s = &added;
        t.songId = added.id;
    }
    s->songName = t.title;
    s->author = t.artist.empty() ? "My music" : t.artist;
    s->externalAudio = t.path;
    s->gainDb = t.gainDb;
    s->isMissing = t.state == ImportedTrack::State::Missing;
    s->isBought = true;
    s->coinsOpen = 0;
    // Matches the folder name and file stem under which WriteCache saves the cover.
    s->songImage = "mymusic/" + t.hash;
    s->isFavourite = Engine::Prefs::GetInt(s->StoreKey(SaveKeys::loveSong)) == 1;
    s->normalScore = Engine::Prefs::GetInt(s->StoreKey(SaveKeys::songNormalScore));
    s->normalStar = Engine::Prefs::GetInt(s->StoreKey(SaveKeys::songNormalStar));
    s->hardScore = Engine::Prefs::GetInt(s->StoreKey(SaveKeys::songHardScore));
    s->hardStar = Engine::Prefs::GetInt(s->StoreKey(SaveKeys::songHardStar));
    s->endlessScore = Engine::Prefs::GetInt(s->StoreKey(SaveKeys::songEndlessScore));
    s->endlessStar = Engine::Prefs::GetInt(s->StoreKey(SaveKeys::songEndlessStar));
    // Needs the songId set above; without it the chart would go nowhere.
    ApplyChart(t);
}

void MusicLibrary::ApplyChart(ImportedTrack& t) {
    SongInfo* s = t.songId >= 0 ? songs->Find(t.songId) : nullptr;
    // A track without a catalog entry is skipped; its saved level is read when it joins.
    if (!s) return;
    ApplyAutoChart(t.charts[static_cast<int>(Level(t.hash))], *s);
}

bool MusicLibrary::Idle() const {
    std::lock_guard lock(mutex);
    // Both tests are needed: with no job pending, finished results may still be waiting for Pump.
    return pending == 0 && results.empty();
}

double MusicLibrary::SecondsToNextChange() const {
    std::lock_guard lock(mutex);
    if (!results.empty()) return 0.0;
    // Waiting results give 0, running or queued work 0.1 s, and nothing to do gives infinity, so
    // the caller may sleep until some other event.
    return pending > 0 ? kProgressStepSeconds : std::numeric_limits<double>::infinity();
}

int MusicLibrary::Finished() const {
    std::lock_guard lock(mutex);
    // Counts finished songs that Pump has not applied yet, failed ones included.
    return static_cast<int>(std::count_if(results.begin(), results.end(), [](const Result& r) { return r.final; }));
}

// Pumps until nothing is left or the time is up, and returns false in the latter case. It changes
// the tracks through Pump, so it belongs on the main thread.
bool MusicLibrary::WaitIdle(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        bool idle;
        {
            std::lock_guard lock(mutex);
            // Sampled before the pump: true means that all results had already been applied in
            // earlier rounds.
            idle = pending == 0 && results.empty();
        }
        Pump();
        if (idle) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        bool more;
        {
            std::lock_guard lock(mutex);
            more = !results.empty();
        }
        // Finished songs still waiting are taken one per pump, without a pause between them.
        if (!more) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

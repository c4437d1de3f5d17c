// Builds every song of assets/content/songs.json: the music as OGG Vorbis and
// the song catalog with a chart made from each song's own lead notes.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "songgen/chart.h"
#include "songgen/composer.h"
#include "songgen/song_renderer.h"
#include "synth/audio_file.h"
#include "synth/mastering.h"

namespace fs = std::filesystem;
using namespace Songs;

namespace {

constexpr double kMaxPeak = 0.891;  // -1 dBFS after decoding

struct SongResult {
    bool ok = false;
    std::string error;
    Chart chart;
    double seconds = 0, peakDb = 0, rmsDb = 0, lufs = 0, reductionDb = 0;
    TrackLevels levels;
    double renderSeconds = 0, encodeSeconds = 0;
};

double RmsDbOf(const Synth::StereoBuffer& b) {
    double acc = 0;
    for (size_t i = 0; i < b.Frames(); ++i) acc += 0.5 * (b.l[i] * b.l[i] + b.r[i] * b.r[i]);
    return Synth::GainToDb(std::sqrt(acc / std::max<size_t>(1, b.Frames())));
}

std::string NoteName(int midi) {
    static const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(kNames[midi % 12]) + std::to_string(midi / 12 - 1);
}

// A readable listing of the lead for reviewing melodies by eye.
void DumpLead(const SongPlan& plan, const fs::path& path) {
    std::ofstream out(path);
    int bar = -1;
    for (const NoteEvent& e : plan.lead) {
        const int b = static_cast<int>(e.beat / 4.0);
        if (b != bar) {
            out << "\n" << b << ": ";
            bar = b;
        }
        out << NoteName(e.midi) << "@" << (e.beat - b * 4.0) << "/" << e.beats << " ";
    }
    out << "\n";
}

SongResult BuildSong(const SongDescription& d, const fs::path& outDir, const fs::path& dumpDir) {
    SongResult r;
    const Style& style = StyleByName(d.style);
    const SongPlan plan = Compose(d, style);
    if (!dumpDir.empty()) DumpLead(plan, dumpDir / (d.key + ".txt"));
    const int lengthMs = static_cast<int>(std::lround(plan.LengthSeconds() * 1000.0));
    const size_t frames = static_cast<size_t>(lengthMs) * (Synth::kSampleRate / 1000);
    r.seconds = lengthMs / 1000.0;
    if (r.seconds < 90.0 || r.seconds > 180.0) {
        r.error = "length " + std::to_string(r.seconds) + " s is outside 90..180 s; change the form";
        return r;
    }
    const auto t0 = std::chrono::steady_clock::now();
    Synth::StereoBuffer mix = RenderSong(plan, style, d.seed, frames, &r.levels);
    const auto t1 = std::chrono::steady_clock::now();
    r.renderSeconds = std::chrono::duration<double>(t1 - t0).count();
    // Short fades keep the first and last samples silent.
    const size_t fade = Synth::SecondsToFrames(0.005);
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        mix.l[i] *= g;
        mix.r[i] *= g;
        mix.l[frames - 1 - i] *= g;
        mix.r[frames - 1 - i] *= g;
    }
    const Synth::MasterReport report = Synth::Master(mix, Synth::MasterSettings{});
    r.lufs = report.outputLufs;
    r.reductionDb = report.maxReductionDb;

    const fs::path final = outDir / "songs" / (d.key + ".ogg");
    const fs::path temp = outDir / "songs" / (d.key + ".ogg.tmp");
    // Lossy coding can overshoot the ceiling a little; check the decoded file.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!Synth::WriteOgg(temp.string(), mix, 0.5, static_cast<uint32_t>(d.seed * 2654435761u + 1))) {
            r.error = "cannot write " + temp.string();
            return r;
        }
        Synth::StereoBuffer decoded;
        int rate = 0;
        if (!Synth::ReadAudio(temp.string(), decoded, rate) || rate != Synth::kSampleRate) {
            r.error = "cannot decode " + temp.string();
            return r;
        }
        const double peak = Synth::PeakOf(decoded);
        r.peakDb = Synth::GainToDb(peak);
        r.rmsDb = RmsDbOf(decoded);
        if (decoded.Frames() != frames) {
            r.error = "decoded length differs: " + std::to_string(decoded.Frames()) + " vs " + std::to_string(frames);
            return r;
        }
        if (peak <= kMaxPeak) break;
        Synth::Scale(mix, kMaxPeak / peak * 0.98);
        if (attempt == 3) {
            r.error = "peak stays above -1 dBFS after encoding";
            return r;
        }
    }
    r.encodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    std::error_code ec;
    fs::rename(temp, final, ec);
    if (ec) {
        r.error = "cannot rename to " + final.string() + ": " + ec.message();
        return r;
    }
    r.chart = MakeChart(plan, lengthMs);
    if (r.chart.Size() < 5) {
        r.error = "chart has fewer than five notes";
        return r;
    }
    r.ok = true;
    return r;
}

nlohmann::json SongJson(size_t id, const SongDescription& d, const SongResult& r) {
    nlohmann::json j;
    j["id"] = id;
    j["songName"] = d.title;
    j["author"] = d.artist;
    j["audioClip"] = "songs/" + d.key;
    j["coinsOpen"] = d.price;
    j["songImage"] = "covers/" + d.key;
    j["bpm"] = d.bpm;
    j["noteLength"] = r.chart.noteLength;
    j["note"] = r.chart.note;
    auto floats = [](const std::vector<float>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (float x : v) a.push_back(std::round(static_cast<double>(x) * 1000.0) / 1000.0);
        return a;
    };
    j["noteStart"] = floats(r.chart.noteStart);
    j["noteEnd"] = floats(r.chart.noteEnd);
    j["lengthOfNote"] = floats(r.chart.lengthOfNote);
    j["spawnPosition"] = floats(r.chart.spawnPosition);
    j["typeSpawn"] = r.chart.typeSpawn;
    return j;
}

bool WriteTextAtomically(const fs::path& path, const std::string& text) {
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        if (!out) return false;
        out << text;
        if (!out.good()) return false;
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <songs.json> <output dir> [--only <key>] [--jobs <n>] [--verbose] [--dump <dir>]\n", argv[0]);
        return 2;
    }
    const fs::path descriptions = argv[1];
    const fs::path outDir = argv[2];
    std::string only;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool verbose = false;
    fs::path dumpDir;
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--jobs" && i + 1 < argc) jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (a == "--verbose") verbose = true;
        else if (a == "--dump" && i + 1 < argc) dumpDir = argv[++i];
    }

    std::vector<SongDescription> songs;
    try {
        songs = LoadSongDescriptions(descriptions.string());
        for (const SongDescription& d : songs) StyleByName(d.style);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songgen: %s\n", e.what());
        return 1;
    }
    fs::create_directories(outDir / "songs");

    std::vector<SongResult> results(songs.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < songs.size();) {
            if (!only.empty() && songs[i].key != only) continue;
            try {
                results[i] = BuildSong(songs[i], outDir, dumpDir);
            } catch (const std::exception& e) {
                results[i].error = e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::min<unsigned>(jobs, static_cast<unsigned>(songs.size())); ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    bool ok = true;
    std::printf("%-3s %-22s %-22s %5s %7s %7s %7s %6s %5s %6s\n", "id", "title", "artist", "bpm", "len s", "peak", "rms",
                "lufs", "tiles", "per s");
    for (size_t i = 0; i < songs.size(); ++i) {
        const SongResult& r = results[i];
        if (!only.empty() && songs[i].key != only) continue;
        if (!r.ok) {
            std::fprintf(stderr, "songgen: song '%s' failed: %s\n", songs[i].key.c_str(), r.error.c_str());
            ok = false;
            continue;
        }
        std::printf("%-3zu %-22s %-22s %5.0f %7.1f %7.2f %7.2f %6.1f %5zu %6.2f\n", i, songs[i].title.c_str(),
                    songs[i].artist.c_str(), songs[i].bpm, r.seconds, r.peakDb, r.rmsDb, r.lufs, r.chart.Size(),
                    r.chart.Size() / (r.seconds - kFirstTileSeconds));
        if (verbose)
            std::printf("    lead %.1f bass %.1f chords %.1f pad %.1f arp %.1f drums %.1f dB, limiter %.1f dB, render %.1f s, master+encode %.1f s\n",
                        r.levels.lead, r.levels.bass, r.levels.chords, r.levels.pad, r.levels.arp, r.levels.drums,
                        r.reductionDb, r.renderSeconds, r.encodeSeconds);
    }
    if (!ok) return 1;
    if (!only.empty()) return 0;

    nlohmann::json catalog;
    catalog["songInfos"] = nlohmann::json::array();
    for (size_t i = 0; i < songs.size(); ++i) catalog["songInfos"].push_back(SongJson(i, songs[i], results[i]));
    if (!WriteTextAtomically(outDir / "SongData.json", catalog.dump(1))) {
        std::fprintf(stderr, "songgen: cannot write %s\n", (outDir / "SongData.json").c_str());
        return 1;
    }
    return 0;
}

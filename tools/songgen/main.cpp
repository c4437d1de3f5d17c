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
#include "platform/audio/analysis/loudness.h"
#include "platform/audio/analysis/onsets.h"

namespace fs = std::filesystem;
using namespace Songs;

namespace {

// Limits that hold for the decoded file, with a little room under the published ones.
constexpr double kMaxTruePeakDb = -1.05;
// Allowed miss in LU on either side of the target. It is wider than the 0.15 at which BuildSong
// ends its mastering passes, which leaves encoding room to shift the loudness a little.
constexpr double kLufsTolerance = 0.3;

struct SectionLevel {
    SectionKind kind;
    double start = 0, end = 0, rmsDb = -120;
};

// What one worker hands back to main for one song. ok turns true only at the very end of
// BuildSong, so an early return or an exception leaves it false, with the reason in error.
struct SongResult {
    bool ok = false;
    std::string error;
    Chart chart;
    ChartMetrics metrics;
    std::vector<SectionLevel> sections;
    // chorusLiftDb stays 0 when the form lacks a chorus or a verse to compare.
    double chorusLiftDb = 0, tailSilence = 0;
    int encodes = 1;
    double seconds = 0, peakDb = 0, rmsDb = 0, lufs = 0, reductionDb = 0;
    TrackLevels levels;
    double renderSeconds = 0, encodeSeconds = 0;
};

// Averages the power of both channels before taking the root, so the same signal on both sides
// reads like one channel alone. The max keeps an empty buffer from dividing by zero.
double RmsDbOf(const Synth::StereoBuffer& b) {
    double acc = 0;
    for (size_t i = 0; i < b.Frames(); ++i) acc += 0.5 * (b.l[i] * b.l[i] + b.r[i] * b.r[i]);
    return Synth::GainToDb(std::sqrt(acc / std::max<size_t>(1, b.Frames())));
}

double RmsDbOf(const Synth::StereoBuffer& b, size_t from, size_t to) {
    double acc = 0;
    // A section may reach past the audio. When from lies at or past the end, nothing is summed and
    // the result is that of zero gain.
    to = std::min(to, b.Frames());
    for (size_t i = from; i < to; ++i) acc += 0.5 * (b.l[i] * b.l[i] + b.r[i] * b.r[i]);
    return Synth::GainToDb(std::sqrt(acc / std::max<size_t>(1, to - from)));
}

// RMS of every section of the finished song, the chorus against the verse (by energy), and how
// long the song's end stays silent (50 ms windows under -60 dBFS).
void SectionLevels(const SongPlan& plan, const Synth::StereoBuffer& audio, SongResult& r) {
    // Called once per encode attempt, so the sections of the previous attempt must go first.
    r.sections.clear();
    double chorusE = 0, chorusT = 0, verseE = 0, verseT = 0;
    for (const Section& sec : plan.sections) {
        SectionLevel l;
        l.kind = sec.kind;
        l.start = plan.BeatToSeconds(sec.startBar * 4.0);
        l.end = plan.BeatToSeconds((sec.startBar + sec.bars) * 4.0);
        l.rmsDb = RmsDbOf(audio, Synth::SecondsToFrames(l.start), Synth::SecondsToFrames(l.end));
        // Energy is power times seconds, so long sections weigh more than short ones: -10 dB over
        // 20 s counts 0.1 * 20 = 2. Averaging decibels directly would not give the mean power.
        const double e = std::pow(10.0, l.rmsDb / 10.0) * (l.end - l.start);
        if (sec.kind == SectionKind::Chorus) chorusE += e, chorusT += l.end - l.start;
        if (sec.kind == SectionKind::Verse) verseE += e, verseT += l.end - l.start;
        r.sections.push_back(l);
    }
    // Compares mean power: 0.1 in the choruses against 0.05 in the verses gives a lift of 3.01 dB.
    if (chorusT > 0 && verseT > 0) r.chorusLiftDb = 10.0 * std::log10((chorusE / chorusT) / (verseE / verseT));
    const size_t win = Synth::SecondsToFrames(0.05);
    // Walks back from the end in whole windows and stops at the first that is not silent, so the
    // result is a multiple of 50 ms.
    size_t end = audio.Frames();
    while (end >= win && RmsDbOf(audio, end - win, end) < -60.0) end -= win;
    r.tailSilence = static_cast<double>(audio.Frames() - end) / Synth::kSampleRate;
}

std::string NoteName(int midi) {
    static const char* kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // MIDI 60 gives index 0 and octave 60 / 12 - 1 = 4, hence C4. The index needs a midi of 0 or
    // more.
    return std::string(kNames[midi % 12]) + std::to_string(midi / 12 - 1);
}

// A readable listing of the lead for reviewing melodies by eye.
void DumpLead(const SongPlan& plan, const fs::path& path) {
    std::ofstream out(path);
    int bar = -1;
    for (const NoteEvent& e : plan.lead) {
        // Bars count from 0. A new line starts whenever the bar changes, so the lead must be in
        // time order for each bar to fill one line.
        const int b = static_cast<int>(e.beat / 4.0);
        if (b != bar) {
            out << "\n" << b << ": ";
            bar = b;
        }
        out << NoteName(e.midi) << "@" << (e.beat - b * 4.0) << "/" << e.beats << " ";
    }
    out << "\n";
}

bool WriteTextAtomically(const fs::path& path, const std::string& text);

const char* DrumName(Drum d) {
    // Indexed by the enum's value, so the names must keep the order of Drum and number kDrumCount.
    static const char* kNames[] = {"kick", "snare", "clap", "closedhat", "openhat", "crash", "shaker", "rim", "tomlow", "tomhigh"};
    return d < kDrumCount ? kNames[d] : "drum";
}

// Every note the song plays, by when it starts, beside the audio: what a chart made from the
// audio alone is checked against. Times are seconds of the audio, as the renderer places them.
nlohmann::json NoteEvents(const SongPlan& plan, double seconds) {
    struct Event {
        double time, length;
        const char* part;
        std::string sound;
        int midi;
        double velocity;
    };
    std::vector<Event> all;
    auto pitched = [&](const std::vector<NoteEvent>& events, const char* part) {
        for (const NoteEvent& e : events) {
            // Both ends are converted, rather than the length alone, so the seconds stay right
            // even if beats do not map evenly to time.
            const double t0 = plan.BeatToSeconds(e.beat);
            all.push_back({t0, plan.BeatToSeconds(e.beat + e.beats) - t0, part, {}, e.midi, e.velocity});
        }
    };
    pitched(plan.lead, "lead");
    pitched(plan.bass, "bass");
    pitched(plan.chords, "chords");
    pitched(plan.pad, "pad");
    pitched(plan.arp, "arp");
    for (const DrumHit& h : plan.drums) all.push_back({plan.BeatToSeconds(h.beat), 0, "drums", DrumName(h.drum), 0, h.velocity});
    // Stable, so notes that start together stay in the order lead, bass, chords, pad, arp, drums.
    std::stable_sort(all.begin(), all.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    auto r = [](double v) { return std::round(v * 1e5) / 1e5; };
    nlohmann::json events = nlohmann::json::array();
    for (const Event& e : all) {
        // Drops notes that start at or after the end of the audio; one that starts before keeps
        // its full length, even past the end.
        if (e.time >= seconds) continue;
        nlohmann::json j = {{"time", r(e.time)}, {"part", e.part}, {"velocity", r(e.velocity)}};
        if (e.sound.empty()) {
            j["midi"] = e.midi;
            j["length"] = r(e.length);
        } else {
            j["sound"] = e.sound;
        }
        events.push_back(std::move(j));
    }
    return {{"bpm", plan.bpm}, {"seconds", r(seconds)}, {"events", std::move(events)}};
}

// The game's songs last 90 to 180 s; --short lets a soak run make its quick versions.
double g_minSeconds = 90.0;

// Takes one song from description to chart. The OGG is built under a temporary name and renamed
// once the limits hold, so a failure before that leaves an earlier OGG in place. Main runs this on
// several threads at once; songs keep apart by writing to files named after their key, so keys
// must be unique.
SongResult BuildSong(const SongDescription& d, const LevelBand& band, const fs::path& outDir, const fs::path& dumpDir) {
    SongResult r;
    const Style& style = StyleByName(d.style);
    const SongPlan plan = Compose(d, style);
    if (!dumpDir.empty()) DumpLead(plan, dumpDir / (d.key + ".txt"));
    // The length is rounded to whole milliseconds first and the frames follow from it, so chart
    // and audio end together. At a rate of 48000, one millisecond would be 48 frames; the division
    // is exact only for rates divisible by 1000.
    const int lengthMs = static_cast<int>(std::lround(plan.LengthSeconds() * 1000.0));
    const size_t frames = static_cast<size_t>(lengthMs) * (Synth::kSampleRate / 1000);
    r.seconds = lengthMs / 1000.0;
    if (r.seconds < g_minSeconds || r.seconds > 180.0) {
        r.error = "length " + std::to_string(r.seconds) + " s is outside " + std::to_string(g_minSeconds) +
                  "..180 s; change the form";
        return r;
    }
    const auto t0 = std::chrono::steady_clock::now();
    Synth::StereoBuffer mix = RenderSong(plan, style, d.seed, frames, &r.levels);
    const auto t1 = std::chrono::steady_clock::now();
    r.renderSeconds = std::chrono::duration<double>(t1 - t0).count();
    // A short fade-in keeps the first sample silent; the last ring fades out over the tail.
    const size_t fadeIn = Synth::SecondsToFrames(0.005), fadeOut = Synth::SecondsToFrames(0.9);
    for (size_t i = 0; i < fadeIn; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fadeIn);
        mix.l[i] *= g;
        mix.r[i] *= g;
    }
    // Counts back from the last sample, which gets gain 0. Squaring bends the curve: 0.45 s before
    // the end the gain is 0.5 * 0.5 = 0.25.
    for (size_t i = 0; i < fadeOut; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fadeOut);
        mix.l[frames - 1 - i] *= g * g;
        mix.r[frames - 1 - i] *= g * g;
    }
    // Loudness and true peak are judged on the decoded file, as a player hears it: master,
    // encode, measure with libebur128, and correct the target or the ceiling until both hold.
    const Synth::StereoBuffer raw = mix;
    std::vector<double> heardOnsets;
    Synth::MasterSettings ms;
    // Kept apart because the corrections below move ms.targetLufs itself.
    const double wanted = ms.targetLufs;
    // Each pass starts from the unmastered mix again, or gain and limiting would pile up. The
    // input loudness found once holds for later passes, as raw does not change.
    auto master = [&] {
        mix = raw;
        const Synth::MasterReport report = Synth::Master(mix, ms);
        ms.knownInputLufs = report.inputLufs;
        r.reductionDb = report.maxReductionDb;
        return report.outputLufs;
    };
    for (int pass = 0; pass < 3; ++pass) {
        const double out = master();
        if (std::fabs(out - wanted) < 0.15) break;
        // Shifts the aim by the miss: if a target of -14 came out as -14.6, the next target is
        // -13.4.
        ms.targetLufs += wanted - out;
    }

    const fs::path final = outDir / "songs" / (d.key + ".ogg");
    const fs::path temp = outDir / "songs" / (d.key + ".ogg.tmp");
    for (int attempt = 0;; ++attempt) {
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
        // The loops below read exactly this many samples, and a different length would put the
        // audio out of step with the chart.
        if (decoded.Frames() != frames) {
            r.error = "decoded length differs: " + std::to_string(decoded.Frames()) + " vs " + std::to_string(frames);
            return r;
        }
        const AudioAnalysis::Loudness heard =
            AudioAnalysis::MeasureLoudness(decoded.l.data(), decoded.r.data(), frames, rate, true);
        r.lufs = heard.integratedLufs;
        r.peakDb = heard.truePeakDb;
        r.rmsDb = RmsDbOf(decoded);
        std::vector<float> mono(frames);
        for (size_t i = 0; i < frames; ++i) mono[i] = 0.5f * (decoded.l[i] + decoded.r[i]);
        // Replaced on each attempt, so the chart is matched to the file that is kept.
        heardOnsets = AudioAnalysis::DetectOnsets(mono.data(), frames, rate);
        SectionLevels(plan, decoded, r);
        const bool peakOk = heard.truePeakDb <= kMaxTruePeakDb;
        const bool loudOk = std::fabs(heard.integratedLufs - wanted) <= kLufsTolerance;
        if (peakOk && loudOk) break;
        if (attempt == 4) {
            r.error = "after encoding: " + std::to_string(heard.integratedLufs) + " LUFS, " +
                      std::to_string(heard.truePeakDb) + " dBTP";
            return r;
        }
        ++r.encodes;
        // Lowers the ceiling by the overshoot plus 0.1 dB: a peak of -0.80 against -1.05 takes off
        // 0.35.
        if (!peakOk) ms.ceilingDb -= heard.truePeakDb - kMaxTruePeakDb + 0.1;
        // The target moves in the same round, since a lower ceiling can change the loudness too.
        if (!loudOk || !peakOk) ms.targetLufs += wanted - heard.integratedLufs;
        master();
    }
    r.encodeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    std::error_code ec;
    fs::rename(temp, final, ec);
    if (ec) {
        r.error = "cannot rename to " + final.string() + ": " + ec.message();
        return r;
    }
    if (!WriteTextAtomically(outDir / "songs" / (d.key + ".notes.json"), NoteEvents(plan, r.seconds).dump())) {
        r.error = "cannot write the note events of " + d.key;
        return r;
    }
    r.chart = MakeChart(plan, lengthMs, band, &heardOnsets);
    r.metrics = MeasureChart(r.chart, r.seconds);
    if (r.chart.Size() < 5) {
        r.error = "chart has fewer than five notes";
        return r;
    }
    r.ok = true;
    return r;
}

// The id is the song's place in the description file, so reordering that file renumbers the
// catalog.
nlohmann::json SongJson(size_t id, const SongDescription& d, const LevelBand& band, const SongResult& r) {
    nlohmann::json j;
    j["id"] = id;
    j["songName"] = d.title;
    j["author"] = d.artist;
    j["audioClip"] = "songs/" + d.key;
    j["coinsOpen"] = band.price;
    j["level"] = d.level;
    j["style"] = d.style;
    j["songImage"] = "covers/" + d.key;
    j["bpm"] = d.bpm;
    j["noteLength"] = r.chart.noteLength;
    j["note"] = r.chart.note;
    auto floats = [](const std::vector<float>& v) {
        nlohmann::json a = nlohmann::json::array();
        // Rounding happens in double so that the text stays short: a float 0.4 widened as it is
        // would print as 0.4000000059604645.
        for (float x : v) a.push_back(std::round(static_cast<double>(x) * 1000.0) / 1000.0);
        return a;
    };
    j["noteStart"] = floats(r.chart.noteStart);
    j["noteEnd"] = floats(r.chart.noteEnd);
    j["lengthOfNote"] = floats(r.chart.lengthOfNote);
    j["spawnPosition"] = floats(r.chart.spawnPosition);
    j["typeSpawn"] = r.chart.typeSpawn;
    // Where the song's sections lie, for checks of its arrangement; the game passes over it.
    nlohmann::json sections = nlohmann::json::array();
    for (const SectionLevel& l : r.sections)
        sections.push_back({{"kind", SectionName(l.kind)}, {"start", std::round(l.start * 1000.0) / 1000.0},
                            {"end", std::round(l.end * 1000.0) / 1000.0}});
    j["sections"] = sections;
    return j;
}

bool WriteTextAtomically(const fs::path& path, const std::string& text) {
    const fs::path temp = path.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, so the buffered text is written out
        // before the file takes its final name.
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
        std::fprintf(stderr, "usage: %s <songs.json> <output dir> [--only <key>] [--jobs <n>] [--verbose] [--dump <dir>] [--short]\n", argv[0]);
        return 2;
    }
    const fs::path descriptions = argv[1];
    const fs::path outDir = argv[2];
    std::string only;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    bool verbose = false;
    fs::path dumpDir;
    // Unknown options, and options whose value is missing, are passed over without a message.
    // g_minSeconds is set here, before any thread reads it.
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--jobs" && i + 1 < argc) jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (a == "--verbose") verbose = true;
        else if (a == "--dump" && i + 1 < argc) dumpDir = argv[++i];
        else if (a == "--short") g_minSeconds = 10.0;
    }

    std::vector<SongDescription> songs;
    std::vector<LevelBand> bands;
    try {
        bands = LoadLevelBands((descriptions.parent_path() / "levels.json").string());
        songs = LoadSongDescriptions(descriptions.string());
        // The result is dropped: the lookup is made for its exception, which ends the run before
        // any song is rendered.
        for (const SongDescription& d : songs) StyleByName(d.style);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songgen: %s\n", e.what());
        return 1;
    }
    fs::create_directories(outDir / "songs");

    // One slot per song, sized before the threads start, so workers write without a lock.
    std::vector<SongResult> results(songs.size());
    // Longest songs first, so no thread is left with a long one at the end.
    std::vector<size_t> order(songs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Seconds of the song: four beats times 60 per bar, so 64 bars at 128 bpm last 120 s.
        return songs[a].TotalBars() * 240.0 / songs[a].bpm > songs[b].TotalBars() * 240.0 / songs[b].bpm;
    });
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic increment hands each place in the order to one thread; a thread ends once it
        // draws a number past the list.
        for (size_t n; (n = next++) < songs.size();) {
            const size_t i = order[n];
            if (!only.empty() && songs[i].key != only) continue;
            // An exception leaving a thread's function would end the whole program; here it fails
            // one song.
            try {
                results[i] = BuildSong(songs[i], bands[static_cast<size_t>(songs[i].level - 1)], outDir, dumpDir);
            } catch (const std::exception& e) {
                results[i].error = e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::min<unsigned>(jobs, static_cast<unsigned>(songs.size())); ++t) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    bool ok = true;
    std::printf("%-3s %-20s %-11s %4s %3s %5s %6s %6s %6s %6s %5s %5s %5s %5s %5s\n", "id", "title", "style", "bpm",
                "lvl", "price", "len s", "LUFS", "dBTP", "lift", "first", "t/s", "gapms", "move", "tail");
    for (size_t i = 0; i < songs.size(); ++i) {
        const SongResult& r = results[i];
        // Skipped songs were not built and would count as failures.
        if (!only.empty() && songs[i].key != only) continue;
        if (!r.ok) {
            std::fprintf(stderr, "songgen: song '%s' failed: %s\n", songs[i].key.c_str(), r.error.c_str());
            ok = false;
            continue;
        }
        const LevelBand& b = bands[static_cast<size_t>(songs[i].level - 1)];
        const ChartMetrics& m = r.metrics;
        std::printf("%-3zu %-20s %-11s %4.0f %3d %5d %6.1f %6.2f %6.2f %6.2f %5.2f %5.2f %5.0f %5.2f %5.2f\n", i,
                    songs[i].title.c_str(), songs[i].style.c_str(), songs[i].bpm, songs[i].level, b.price, r.seconds,
                    r.lufs, r.peakDb, r.chorusLiftDb, m.firstTileSeconds, m.tilesPerSecond, m.shortestGapMs,
                    m.largestMove300, r.tailSilence);
        if (verbose)
            std::printf("    lead %.1f bass %.1f chords %.1f pad %.1f arp %.1f drums %.1f dB, limiter %.1f dB, render %.1f s, master+encode %.1f s (%d encodes)\n",
                        r.levels.lead, r.levels.bass, r.levels.chords, r.levels.pad, r.levels.arp, r.levels.drums,
                        r.reductionDb, r.renderSeconds, r.encodeSeconds, r.encodes);
    }
    // The catalog is written only when all songs were built in this run; with --only the others
    // would enter it empty.
    if (!ok) return 1;
    if (!only.empty()) return 0;

    nlohmann::json catalog;
    catalog["songInfos"] = nlohmann::json::array();
    for (size_t i = 0; i < songs.size(); ++i) catalog["songInfos"].push_back(SongJson(i, songs[i], bands[static_cast<size_t>(songs[i].level - 1)], results[i]));
    if (!WriteTextAtomically(outDir / "SongData.json", catalog.dump(1))) {
        std::fprintf(stderr, "songgen: cannot write %s\n", (outDir / "SongData.json").c_str());
        return 1;
    }
    return 0;
}

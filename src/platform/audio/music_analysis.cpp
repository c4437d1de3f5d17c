#include "platform/audio/music_analysis.h"

#include <aubio/aubio.h>
#include <ebur128.h>
#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/audio/analysis/magnitude_detectors.h"
#include "platform/audio/analysis/pitch_salience.h"
#include "platform/audio/sound_file.h"

namespace Engine {
namespace {

// aubio works on a mono mix in hops of kHop samples: 5.8 ms at 44.1 kHz, fine enough to place a
// tile within a few milliseconds of its attack. Attacks are found at the music's own rate with
// aubio's own onset settings (those of its `aubioonset` tool): its default method weighs the
// highest frequencies most, where an attack's click is, so a mix heard at half the rate loses
// attacks (a third of a fast drum-and-bass chart's). The tempo, pitch and salience steps hear
// music at 32 kHz or more at half its rate (the sizes below halve with it, so every step lasts
// as long): nothing they need lies above 11 kHz, and it halves their cost.
constexpr uint_t kHop = 256;
constexpr uint_t kOnsetWindow = 512;
// The beat tracker runs every second hop and pitch every fourth (a 2048-sample window hears a low
// note; 23 ms steps follow a melody): all they need, at a fraction of the cost.
constexpr uint_t kTempoHop = 512;
constexpr uint_t kTempoWindow = 1024;
constexpr uint_t kPitchHop = 1024;
constexpr uint_t kPitchWindow = 2048;
constexpr int64_t kReadFrames = 8192;
// Where the salience of a new pitch is measured around each attack: spectra centred this far
// after it (the note has sounded, its attack noise has faded) and before it (what played just
// before), and the recent mono mix kept to take them from (a power of two, over a second).
constexpr double kSalienceAfter = 0.05, kSalienceBefore = 0.06;
constexpr size_t kRecentSamples = 1 << 16;
// Confidence below which the pitch tracker hears noise (drums, chords, silence).
constexpr float kPitchConfident = 0.8f;

struct AubioDeleter {
    void operator()(aubio_pitch_t* o) const { del_aubio_pitch(o); }
    void operator()(fvec_t* o) const { del_fvec(o); }
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};
template <class T>
using AubioPtr = std::unique_ptr<T, AubioDeleter>;

double Db(double linear) { return linear > 1e-12 ? 20.0 * std::log10(linear) : -240.0; }

std::string TagOf(SNDFILE* f, int which) {
    const char* s = sf_get_string(f, which);
    if (!s) return {};
    std::string out(s);
    // Tags are outside text: keep printable characters only, and a sane length.
    out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
              out.end());
    if (out.size() > 200) out.resize(200);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

void ReadTags(const std::filesystem::path& file, MusicAnalysis& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    if (!f) return;
    out.title = TagOf(f, SF_STR_TITLE);
    out.artist = TagOf(f, SF_STR_ARTIST);
    sf_close(f);
}

// Pitch per kPitchHop, kept to measure how long a note holds after its attack.
struct PitchTrack {
    std::vector<float> midi;
    std::vector<float> confidence;
};

double Sustain(const PitchTrack& track, double from, double until, float midi, int rate) {
    if (midi <= 0) return 0;
    const double hopSeconds = static_cast<double>(kPitchHop) / rate;
    size_t i = static_cast<size_t>(std::max(0.0, from / hopSeconds)) + 2;
    const size_t end = std::min(track.midi.size(), static_cast<size_t>(until / hopSeconds));
    size_t held = i;
    int misses = 0;
    for (; i < end; ++i) {
        const bool same = track.confidence[i] >= kPitchConfident * 0.75f && std::abs(track.midi[i] - midi) < 0.75f;
        if (same) {
            held = i;
            misses = 0;
        } else if (++misses > 3) {
            break;
        }
    }
    return std::max(0.0, held * hopSeconds - from);
}

}  // namespace

const char* AnalysisProblemName(AnalysisProblem p) {
    switch (p) {
        case AnalysisProblem::None: return "ok";
        case AnalysisProblem::NotAudio: return "not audio";
        case AnalysisProblem::Truncated: return "truncated";
        case AnalysisProblem::TooShort: return "too short";
        case AnalysisProblem::TooLong: return "too long";
        case AnalysisProblem::Silent: return "silent";
        case AnalysisProblem::Cancelled: return "cancelled";
    }
    return "?";
}

bool LooksLikeAudioFile(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    static constexpr std::array<const char*, 9> known = {".ogg", ".oga", ".opus", ".flac", ".wav",
                                                         ".mp3", ".aif", ".aiff", ".wv"};
    return std::find(known.begin(), known.end(), ext) != known.end();
}

std::string HashFileContent(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return {};
    uint64_t h = 1469598103934665603ull;
    std::array<unsigned char, 1 << 16> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        for (size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 1099511628211ull;
    const bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad) return {};
    return fmt::format("{:016x}", h);
}

MusicAnalysis AnalyseMusic(const std::filesystem::path& file, const MusicAnalysisSettings& settings,
                           const std::atomic<bool>* cancel, const AnalysisProgress& progress) {
    MusicAnalysis out;
    auto fail = [&](AnalysisProblem p, std::string why) {
        out.problem = p;
        out.error = std::move(why);
        return out;
    };

    SoundFile sound;
    std::string error;
    if (!sound.Open(file, error)) return fail(AnalysisProblem::NotAudio, fmt::format("not an audio file ({})", error));
    const int rate = sound.rate();
    out.sampleRate = rate;
    out.channels = sound.channels();
    const int64_t promised = sound.frames();
    if (promised > 0 && promised / static_cast<double>(rate) > settings.maxSeconds + 1)
        return fail(AnalysisProblem::TooLong, fmt::format("too long: {:.0f} min, the most is {:.0f} min",
                                                          promised / static_cast<double>(rate) / 60,
                                                          settings.maxSeconds / 60));
    ReadTags(file, out);

    const uint_t decim = rate >= 32000 ? 2 : 1;
    const uint_t aRate = static_cast<uint_t>(rate) / decim;
    const uint_t hopN = kHop / decim, tempoHopN = kTempoHop / decim, pitchHopN = kPitchHop / decim;
    AudioAnalysis::AttackDetector onset(kOnsetWindow, kHop, static_cast<uint_t>(rate));
    AudioAnalysis::BeatDetector tempo(kTempoWindow / decim, tempoHopN, aRate);
    AubioPtr<aubio_pitch_t> pitch(new_aubio_pitch("yinfast", kPitchWindow / decim, pitchHopN, aRate));
    AubioPtr<fvec_t> onsetIn(new_fvec(kHop)), hop(new_fvec(hopN)), tempoIn(new_fvec(tempoHopN)), pitchIn(new_fvec(pitchHopN)),
        pitchOut(new_fvec(1));
    ebur128_state* meterRaw = ebur128_init(2, static_cast<unsigned long>(rate), EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK);
    std::unique_ptr<ebur128_state, AubioDeleter> meter(meterRaw);
    if (!onset.Ready() || !tempo.Ready() || !pitch || !meter) return fail(AnalysisProblem::NotAudio, "the analysis could not start");
    aubio_pitch_set_unit(pitch.get(), "midi");
    aubio_pitch_set_silence(pitch.get(), -50.f);

    std::vector<float> stereo(static_cast<size_t>(kReadFrames) * 2);
    const int64_t energyBlock = std::max<int64_t>(1, static_cast<int64_t>(rate * MusicAnalysis::kEnergyBlockSeconds));
    double blockSum = 0;
    int64_t blockCount = 0;
    uint_t hopFill = 0, onsetFill = 0;
    uint_t hopIndex = 0;
    // One-pole splits of the mono mix into three bands, for the song's colour.
    const float lowK = 1.f - std::exp(-2.f * 3.14159265f * 250.f / rate);
    const float highK = 1.f - std::exp(-2.f * 3.14159265f * 4000.f / rate);
    float lowState = 0, midState = 0;
    double band[3] = {0, 0, 0};
    // The same bands per hop, to hear which part of the spectrum each attack lifts.
    double hopBand[3] = {0, 0, 0};
    std::array<std::vector<float>, 3> bandTrack;
    // The pitch tracker listens to the middle band only, where a tune sits above the bass and
    // below the cymbals, so neither pulls it off the melody.
    std::array<float, kHop> melodyHop{};
    float pairMono = 0, pairMid = 0;
    uint_t pairFill = 0;
    int64_t total = 0;
    PitchTrack track;
    if (promised > 0) track.midi.reserve(static_cast<size_t>(promised / kPitchHop + 1));
    track.confidence.reserve(track.midi.capacity());
    float lastProgress = -1;
    // The mono mix as aubio hears it, kept a while so that each attack's salience can be measured
    // once the music just after it has been read.
    AudioAnalysis::PitchSalience salience(aRate);
    std::vector<float> recent(kRecentSamples, 0.f), before(AudioAnalysis::PitchSalience::kWindow),
        after(AudioAnalysis::PitchSalience::kWindow);
    int64_t heard = 0;
    size_t salienceDone = 0;
    const auto windowAt = [&](double centre, std::vector<float>& into) {
        const int64_t first = std::llround(centre * aRate) - static_cast<int64_t>(into.size() / 2);
        for (size_t i = 0; i < into.size(); ++i) {
            const int64_t k = first + static_cast<int64_t>(i);
            const bool kept = k >= 0 && k < heard && heard - k <= static_cast<int64_t>(kRecentSamples);
            into[i] = kept ? recent[static_cast<size_t>(k) & (kRecentSamples - 1)] : 0.f;
        }
    };
    const auto measureSalience = [&](bool ended) {
        for (; salienceDone < out.onsets.size(); ++salienceDone) {
            MusicOnset& o = out.onsets[salienceDone];
            const int64_t needed = std::llround((o.time + kSalienceAfter) * aRate) + static_cast<int64_t>(after.size() / 2);
            if (!ended && needed > heard) break;
            windowAt(o.time - kSalienceBefore, before);
            windowAt(o.time + kSalienceAfter, after);
            o.pitchRiseDb = salience.NewPitchRise(before.data(), after.data()).first;
        }
    };

    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return fail(AnalysisProblem::Cancelled, "cancelled");
        const int64_t got = sound.ReadStereo(stereo.data(), kReadFrames);
        if (got <= 0) break;
        ebur128_add_frames_float(meter.get(), stereo.data(), static_cast<size_t>(got));
        for (int64_t i = 0; i < got; ++i) {
            const float m = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
            blockSum += static_cast<double>(m) * m;
            lowState += lowK * (m - lowState);
            midState += highK * (m - midState);
            const float mid = midState - lowState, high = m - midState;
            band[0] += static_cast<double>(lowState) * lowState;
            band[1] += static_cast<double>(mid) * mid;
            band[2] += static_cast<double>(high) * high;
            hopBand[0] += static_cast<double>(lowState) * lowState;
            hopBand[1] += static_cast<double>(mid) * mid;
            hopBand[2] += static_cast<double>(high) * high;
            if (++blockCount == energyBlock) {
                out.energyDb.push_back(static_cast<float>(10.0 * std::log10(blockSum / blockCount + 1e-20)));
                blockSum = 0;
                blockCount = 0;
            }
            onsetIn->data[onsetFill] = m;
            if (++onsetFill == kHop) {
                onsetFill = 0;
                if (onset.Push(onsetIn.get())) {
                    MusicOnset o;
                    o.time = onset.LastSeconds();
                    o.strength = onset.Descriptor();
                    out.onsets.push_back(o);
                }
            }
            // Pairs are averaged when heard at half the rate: a gentle low-pass and the decimation.
            pairMono += m;
            pairMid += mid;
            if (++pairFill < decim) continue;
            melodyHop[hopFill] = pairMid / static_cast<float>(decim);
            hop->data[hopFill] = pairMono / static_cast<float>(decim);
            recent[static_cast<size_t>(heard++) & (kRecentSamples - 1)] = hop->data[hopFill++];
            pairMono = pairMid = 0;
            pairFill = 0;
            if (hopFill < hopN) continue;
            hopFill = 0;
            for (int b = 0; b < 3; ++b) {
                bandTrack[b].push_back(static_cast<float>(hopBand[b]));
                hopBand[b] = 0;
            }
            measureSalience(false);
            const uint_t tempoSlot = hopIndex % (tempoHopN / hopN), pitchSlot = hopIndex % (pitchHopN / hopN);
            std::copy(hop->data, hop->data + hopN, tempoIn->data + tempoSlot * hopN);
            std::copy(melodyHop.begin(), melodyHop.begin() + hopN, pitchIn->data + pitchSlot * hopN);
            if (tempoSlot == tempoHopN / hopN - 1) {
                if (tempo.Push(tempoIn.get())) out.beats.push_back(tempo.LastSeconds());
            }
            if (pitchSlot == pitchHopN / hopN - 1) {
                aubio_pitch_do(pitch.get(), pitchIn.get(), pitchOut.get());
                const float conf = aubio_pitch_get_confidence(pitch.get());
                track.midi.push_back(conf >= kPitchConfident * 0.75f ? pitchOut->data[0] : 0.f);
                track.confidence.push_back(conf);
            }
            ++hopIndex;
        }
        total += got;
        if (progress && promised > 0) {
            const float p = std::min(0.99f, static_cast<float>(total) / static_cast<float>(promised));
            if (p - lastProgress >= 0.01f) {
                progress(p);
                lastProgress = p;
            }
        }
        if (got < kReadFrames) break;
    }

    measureSalience(true);
    out.seconds = static_cast<double>(total) / rate;
    const int64_t tolerance = std::max<int64_t>(rate / 10, promised / 100);
    if (total == 0) return fail(AnalysisProblem::NotAudio, "not an audio file (nothing decodes)");
    if (sound.HeaderOverstates() || promised == SoundFile::kUnknownLength || total + tolerance < promised)
        return fail(AnalysisProblem::Truncated,
                    fmt::format("truncated: {:.1f} s of audio decode{}", out.seconds,
                                promised > 0 ? fmt::format(", the header promises {:.1f} s", promised / double(rate))
                                             : std::string()));
    if (out.seconds < settings.minSeconds)
        return fail(AnalysisProblem::TooShort,
                    fmt::format("too short: {:.1f} s, a song needs {:.0f} s", out.seconds, settings.minSeconds));
    if (out.seconds > settings.maxSeconds + 1)
        return fail(AnalysisProblem::TooLong, fmt::format("too long: {:.0f} min, the most is {:.0f} min",
                                                          out.seconds / 60, settings.maxSeconds / 60));

    double lufs = -HUGE_VAL;
    ebur128_loudness_global(meter.get(), &lufs);
    double peak = 0;
    for (unsigned c = 0; c < 2; ++c) {
        double p = 0;
        if (ebur128_sample_peak(meter.get(), c, &p) == EBUR128_SUCCESS) peak = std::max(peak, p);
    }
    out.integratedLufs = std::isfinite(lufs) ? lufs : -120.0;
    out.samplePeakDb = Db(peak);
    if (out.integratedLufs < settings.silentBelowLufs)
        return fail(AnalysisProblem::Silent, fmt::format("silent: {:.0f} LUFS", out.integratedLufs));
    const double wanted = settings.targetLufs - out.integratedLufs;
    out.gainDb = static_cast<float>(std::min(wanted, settings.maxPeakDb - out.samplePeakDb));
    out.bpm = tempo.Bpm();
    // The tracker's own estimate drifts on a short song; the beats it found say the pulse better.
    // Each beat is placed to a hop, so the gaps near the typical one are averaged, not just ranked.
    if (out.beats.size() >= 8) {
        std::vector<double> gaps;
        for (size_t i = 1; i < out.beats.size(); ++i) gaps.push_back(out.beats[i] - out.beats[i - 1]);
        std::vector<double> sorted = gaps;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const double typical = sorted[sorted.size() / 2];
        double sum = 0;
        int n = 0;
        for (double g : gaps)
            if (std::fabs(g - typical) < 0.2 * typical) {
                sum += g;
                ++n;
            }
        if (n > 0 && sum > 0) out.bpm = static_cast<float>(60.0 * n / sum);
    }
    // A beat tracker often locks on half or double the pulse a listener taps; songs sit in 70-180.
    while (out.bpm > 0 && out.bpm < 70) out.bpm *= 2;
    while (out.bpm >= 180) out.bpm /= 2;
    const double bandTotal = band[0] + band[1] + band[2] + 1e-20;
    for (int b = 0; b < 3; ++b) out.bandShare[b] = static_cast<float>(band[b] / bandTotal);

    // Pitch and hold of each onset, and its level, from the tracks.
    const double pitchHopSeconds = static_cast<double>(kPitchHop) / rate;
    for (size_t k = 0; k < out.onsets.size(); ++k) {
        MusicOnset& o = out.onsets[k];
        const double next = k + 1 < out.onsets.size() ? out.onsets[k + 1].time : out.seconds;
        // The pitch settles a few hops after the attack: take the most confident of the next 60 ms.
        const size_t first = static_cast<size_t>(o.time / pitchHopSeconds) + 1;
        const size_t last = std::min(track.midi.size(), first + static_cast<size_t>(0.06 / pitchHopSeconds) + 1);
        for (size_t i = first; i < last; ++i)
            if (track.confidence[i] > o.pitchConfidence) {
                o.pitchConfidence = track.confidence[i];
                o.midi = track.midi[i];
            }
        if (o.pitchConfidence < kPitchConfident) o.midi = 0;
        // What sounded in the 50 ms before the attack.
        const size_t beforeEnd = static_cast<size_t>(std::max(0.0, o.time / pitchHopSeconds));
        const size_t beforeBegin = beforeEnd > static_cast<size_t>(0.05 / pitchHopSeconds)
                                       ? beforeEnd - static_cast<size_t>(0.05 / pitchHopSeconds)
                                       : 0;
        bool same = false;
        for (size_t i = beforeBegin; i < std::min(beforeEnd, track.midi.size()); ++i)
            if (track.midi[i] > 0 && std::abs(track.midi[i] - o.midi) < 0.5f) same = true;
        o.startsNote = o.midi > 0 && !same;
        o.sustain = Sustain(track, o.time, next, o.midi, rate);
        // How much each band rises over the attack: 25 ms after it against 40..5 ms before.
        const double hopSeconds = static_cast<double>(kHop) / rate;
        const auto bandSum = [&](int b, double from, double until) {
            const auto i0 = static_cast<size_t>(std::max(0.0, from / hopSeconds));
            const size_t i1 = std::min(bandTrack[b].size(), static_cast<size_t>(std::max(0.0, until / hopSeconds)));
            double e = 1e-12;
            for (size_t i = i0; i < i1; ++i) e += bandTrack[b][i];
            return e / std::max<size_t>(1, i1 > i0 ? i1 - i0 : 1);
        };
        for (int b = 0; b < 3; ++b)
            o.riseDb[b] = static_cast<float>(10.0 * std::log10(bandSum(b, o.time, o.time + 0.025) / bandSum(b, o.time - 0.04, o.time - 0.005)));
        const size_t block = static_cast<size_t>(o.time / MusicAnalysis::kEnergyBlockSeconds);
        if (block < out.energyDb.size()) o.loudnessDb = out.energyDb[block];
    }
    if (progress) progress(1.f);
    return out;
}

}  // namespace Engine

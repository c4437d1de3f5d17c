#include "songgen/song_renderer.h"

#include <array>

#include "synth/drum_kit.h"
#include "synth/effects.h"
#include "synth/voice.h"

namespace Songs {
namespace {

using Synth::StereoBuffer;

double RmsDb(const StereoBuffer& b) {
    double acc = 0.0;
    size_t n = 0;
    for (size_t i = 0; i < b.Frames(); ++i) {
        const double e = b.l[i] * b.l[i] + b.r[i] * b.r[i];
        if (e > 1e-10) {
            acc += e * 0.5;
            ++n;
        }
    }
    return n ? Synth::GainToDb(std::sqrt(acc / n)) : -120.0;
}

// Gain dips after each kick so the bass and pads breathe with it.
std::vector<float> DuckEnvelope(const SongPlan& plan, double depth, size_t frames) {
    std::vector<float> g(frames, 1.0f);
    if (depth <= 0.0) return g;
    const double release = plan.SecondsPerBeat() * 0.45;
    for (const DrumHit& h : plan.drums) {
        if (h.drum != Kick) continue;
        const size_t start = Synth::SecondsToFrames(plan.BeatToSeconds(h.beat));
        const size_t len = Synth::SecondsToFrames(release * 2.5);
        for (size_t i = 0; i < len && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / Synth::kSampleRate;
            const double shape = t < 0.004 ? t / 0.004 : std::exp(-(t - 0.004) / (release * 0.5));
            const float v = static_cast<float>(1.0 - depth * h.velocity * shape);
            g[start + i] = std::min(g[start + i], v);
        }
    }
    return g;
}

void ApplyGain(StereoBuffer& b, const std::vector<float>& g) {
    for (size_t i = 0; i < b.Frames(); ++i) {
        b.l[i] *= g[i];
        b.r[i] *= g[i];
    }
}

StereoBuffer RenderTrack(const SongPlan& plan, const std::vector<NoteEvent>& events,
                         const std::array<const Synth::Patch*, 3>& patches, size_t frames, uint32_t seed,
                         double panSwing) {
    StereoBuffer out(frames);
    uint32_t k = 0;
    for (const NoteEvent& e : events) {
        const double t0 = plan.BeatToSeconds(e.beat);
        const double t1 = plan.BeatToSeconds(e.beat + e.beats);
        Synth::Note n;
        n.time = t0;
        n.length = std::max(0.02, t1 - t0);
        n.midi = e.midi;
        n.velocity = e.velocity;
        n.pan = panSwing * ((k % 2) ? 1.0 : -1.0);
        const Synth::Patch* p = patches[static_cast<size_t>(std::clamp(e.layer, 0, 2))];
        Synth::RenderNote(*p, n, out, seed + k * 977u);
        ++k;
    }
    return out;
}

struct DrumVoice {
    Synth::Mono sample;
    double gain = 1.0;
    double pan = 0.0;
};

}  // namespace

StereoBuffer RenderSong(const SongPlan& plan, const Style& s, uint64_t seed, size_t frames, TrackLevels* levels) {
    const uint32_t sd = static_cast<uint32_t>(seed * 2654435761u);
    StereoBuffer master(frames), reverbSend(frames), delaySend(frames);
    const std::vector<float> duck = DuckEnvelope(plan, s.duckDepth, frames);

    // Drums.
    std::array<DrumVoice, kDrumCount> kit;
    kit[Kick] = {Synth::Kick(s.kick, sd + 1), 1.0, 0.0};
    kit[Snare] = {Synth::Snare(s.snare, sd + 2), 0.62, 0.0};
    kit[Clap] = {Synth::Clap(s.clap, sd + 3), 0.55, 0.05};
    kit[ClosedHat] = {Synth::Hat(s.hat, sd + 4), 0.26, 0.22};
    Synth::HatParams open = s.openHat;
    if (open.decay < 0.08) open.decay = 0.2;
    kit[OpenHat] = {Synth::Hat(open, sd + 5), 0.2, 0.28};
    kit[Crash] = {Synth::Cymbal(s.crashDecay, sd + 6), 0.24, -0.2};
    kit[Shaker] = {Synth::Shaker(sd + 7), 0.2, -0.3};
    kit[Rim] = {Synth::Rim(520.0, sd + 8), 0.32, -0.15};
    kit[TomLow] = {Synth::Tom(95.0, 0.35, sd + 9), 0.55, -0.3};
    kit[TomHigh] = {Synth::Tom(150.0, 0.28, sd + 10), 0.5, 0.3};
    {
        StereoBuffer drums(frames), drumVerb(frames);
        for (const DrumHit& h : plan.drums) {
            const DrumVoice& v = kit[h.drum];
            const double t = plan.BeatToSeconds(h.beat);
            Synth::Place(v.sample, t, v.gain * h.velocity, v.pan, drums);
            if (h.drum == Snare || h.drum == Clap || h.drum == TomLow || h.drum == TomHigh)
                Synth::Place(v.sample, t, v.gain * h.velocity * s.sendSnare, v.pan, drumVerb);
        }
        Synth::Noise seedNoise(sd + 11);
        for (const auto& [beat, beats] : plan.risers) {
            const double t0 = plan.BeatToSeconds(beat);
            const double len = plan.BeatToSeconds(beat + beats) - t0;
            Synth::Place(Synth::Riser(len, static_cast<uint32_t>(seedNoise.Tick() * 1e6) + sd), t0, 0.22, 0.0, drums);
        }
        if (levels) levels->drums = RmsDb(drums) + Synth::GainToDb(s.levelDrums);
        master.Add(drums, static_cast<float>(s.levelDrums));
        reverbSend.Add(drums, static_cast<float>(s.levelDrums * s.sendDrums));
        reverbSend.Add(drumVerb, static_cast<float>(s.levelDrums));
    }

    auto mix = [&](StereoBuffer& track, double level, double send, double delay, bool ducked, double* rms) {
        if (ducked) ApplyGain(track, duck);
        if (rms) *rms = RmsDb(track) + Synth::GainToDb(level);
        master.Add(track, static_cast<float>(level));
        if (send > 0) reverbSend.Add(track, static_cast<float>(level * send));
        if (delay > 0) delaySend.Add(track, static_cast<float>(level * delay));
    };

    {
        StereoBuffer lead = RenderTrack(plan, plan.lead, {&s.lead, &s.leadChorus, &s.leadSoft}, frames, sd + 100, 0.0);
        mix(lead, s.levelLead, s.sendLead, s.delayLead, false, levels ? &levels->lead : nullptr);
    }
    {
        StereoBuffer bass = RenderTrack(plan, plan.bass, {&s.bass, &s.bass, &s.bass}, frames, sd + 200, 0.0);
        Synth::HighpassInPlace(bass, 30.0);
        mix(bass, s.levelBass, 0.0, 0.0, true, levels ? &levels->bass : nullptr);
    }
    if (!plan.chords.empty()) {
        StereoBuffer chords = RenderTrack(plan, plan.chords, {&s.chords, &s.chords, &s.chords}, frames, sd + 300, 0.15);
        Synth::HighpassInPlace(chords, 160.0);
        mix(chords, s.levelChords, s.sendChords, 0.0, true, levels ? &levels->chords : nullptr);
    }
    if (!plan.pad.empty()) {
        StereoBuffer pad = RenderTrack(plan, plan.pad, {&s.pad, &s.pad, &s.pad}, frames, sd + 400, 0.0);
        Synth::HighpassInPlace(pad, 120.0);
        if (s.chorusPad > 0) Synth::Chorus(pad, 3.0, 0.35, s.chorusPad);
        mix(pad, s.levelPad, s.sendPad, 0.0, true, levels ? &levels->pad : nullptr);
    }
    if (!plan.arp.empty()) {
        StereoBuffer arp = RenderTrack(plan, plan.arp, {&s.arp, &s.arp, &s.arp}, frames, sd + 500, 0.35);
        Synth::HighpassInPlace(arp, 200.0);
        mix(arp, s.levelArp, s.sendArp, s.delayArp, true, levels ? &levels->arp : nullptr);
    }

    Synth::DelaySettings ds;
    ds.timeL = s.delayBeatsL * plan.SecondsPerBeat();
    ds.timeR = s.delayBeatsR * plan.SecondsPerBeat();
    ds.feedback = s.delayFeedback;
    const StereoBuffer echoes = Synth::Delay(delaySend, ds);
    master.Add(echoes, 0.7f);
    reverbSend.Add(echoes, 0.25f);
    const StereoBuffer verb = Synth::Reverb(reverbSend, s.reverb);
    master.Add(verb, 1.0f);
    Synth::HighpassInPlace(master, 25.0);
    return master;
}

}  // namespace Songs

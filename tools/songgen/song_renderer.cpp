/*
 * Turns a SongPlan and a Style into an unmastered stereo mix. RenderSong first gathers the parts
 * that have a General MIDI program and renders them through the soundfont in one pass; the other
 * melodic parts go note by note through RenderTrack. Parts are scaled, ducked under the kick where
 * asked, and added to a dry master and to reverb and delay sends. The effects run once the parts
 * are in, and a gain curve per section comes last. The buffers and gain curves share one length in
 * frames.
 */
#include "songgen/song_renderer.h"

#include <array>
#include <stdexcept>
#include <string>

#include "synth/drum_kit.h"
#include "synth/effects.h"
#include "synth/fluid_render.h"
#include "synth/voice.h"

namespace Songs {
namespace {

using Synth::StereoBuffer;

// Near-silent frames are left out, so a part with long rests reads as loud as it is while playing.
// The 0.5 averages the two channels: 0.1 on both gives e = 0.02 and a result of -20 dB. Pure
// silence returns -120.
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
    // At 120 bpm release is 0.225 s and the fade has a time constant of 0.1125 s. The loop stops
    // after 0.5625 s, where less than one percent of the dip is left.
    const double release = plan.SecondsPerBeat() * 0.45;
    for (const DrumHit& h : plan.drums) {
        if (h.drum != Kick) continue;
        const size_t start = Synth::SecondsToFrames(plan.BeatToSeconds(h.beat));
        const size_t len = Synth::SecondsToFrames(release * 2.5);
        for (size_t i = 0; i < len && start + i < frames; ++i) {
            const double t = static_cast<double>(i) / Synth::kSampleRate;
            const double shape = t < 0.004 ? t / 0.004 : std::exp(-(t - 0.004) / (release * 0.5));
            const float v = static_cast<float>(1.0 - depth * h.velocity * shape);
            // The minimum keeps the deeper dip where two kicks overlap; multiplying would push the
            // gain lower with each close kick.
            g[start + i] = std::min(g[start + i], v);
        }
    }
    return g;
}

// g needs at least one entry per frame of the buffer.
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
        // The end is converted by itself because swing bends time inside the beat: with swing 0.1,
        // a half-beat note at beat 0.5 runs from 0.6 to 1.0 and lasts 0.4 beat.
        const double t1 = plan.BeatToSeconds(e.beat + e.beats);
        Synth::Note n;
        n.time = t0;
        n.length = std::max(0.02, t1 - t0);
        n.midi = e.midi;
        n.velocity = e.velocity;
        n.pan = panSwing * ((k % 2) ? 1.0 : -1.0);
        const Synth::Patch* p = patches[static_cast<size_t>(std::clamp(e.layer, 0, 2))];
        // The seed depends on the note's place in the list, so inserting a note changes the seeds
        // of those after it.
        Synth::RenderNote(*p, n, out, seed + k * 977u);
        ++k;
    }
    return out;
}

// How loud each section plays before mastering: verses and breaks hold back so the chorus lifts.
double SectionGain(SectionKind kind) {
    switch (kind) {
    case SectionKind::Intro: return 0.72;
    case SectionKind::Verse: return 0.6;
    case SectionKind::Build: return 0.8;
    case SectionKind::Chorus: return 1.0;
    case SectionKind::Break: return 0.62;
    case SectionKind::Outro: return 0.75;
    }
    return 1.0;
}

std::vector<float> SectionEnvelope(const SongPlan& plan, size_t frames) {
    std::vector<float> g(frames, 1.0f);
    const size_t ramp = Synth::SecondsToFrames(0.12);
    // Negative means no section came before, so the first one starts at its own gain without a
    // glide.
    double previous = -1.0;
    for (size_t si = 0; si < plan.sections.size(); ++si) {
        const Section& sec = plan.sections[si];
        const size_t a = Synth::SecondsToFrames(plan.BeatToSeconds(sec.startBar * 4.0));
        const bool last = si + 1 == plan.sections.size();
        // The last section runs to the end of the buffer, so the tail after the last bar keeps its
        // gain instead of jumping to 1.0.
        const size_t b = last ? frames : std::min(frames, Synth::SecondsToFrames(plan.BeatToSeconds((sec.startBar + sec.bars) * 4.0)));
        const double gain = SectionGain(sec.kind);
        for (size_t i = a; i < b && i < frames; ++i) {
            double v = gain;
            // A build climbs to the chorus.
            if (sec.kind == SectionKind::Build) v = gain + (1.0 - gain) * static_cast<double>(i - a) / std::max<size_t>(1, b - a);
            // Changes glide in over a moment, starting just before the downbeat.
            if (previous >= 0.0 && i < a + ramp) v = previous + (v - previous) * static_cast<double>(i - a) / ramp;
            g[i] = static_cast<float>(v);
        }
        // A build ends near 1.0, not at its table value of 0.8, so the next glide must start there
        // or the level would jump.
        previous = sec.kind == SectionKind::Build ? 1.0 : gain;
    }
    return g;
}

// A soundfont track brought to the level the synthesised part of its role would have, so the
// styles' mix levels mean the same for both.
void Normalise(Synth::StereoBuffer& b, double targetDb) {
    double rms = RmsDb(b);
    // RmsDb gives -120 for silence; lifting that to -15 would mean 105 dB of gain.
    if (rms <= -100.0) return;
    // Sampled attacks (piano, plucked strings) peak far above their body; a fast compressor
    // takes the tops off, so mastering does not have to squeeze the whole song for them.
    const double threshold = Synth::DbToGain(rms + 8.0);
    const double att = 1.0 - std::exp(-1.0 / (0.001 * Synth::kSampleRate));
    const double rel = 1.0 - std::exp(-1.0 / (0.08 * Synth::kSampleRate));
    double env = 0.0;
    for (size_t i = 0; i < b.Frames(); ++i) {
        // The louder channel drives one gain for both, so compression does not shift the stereo
        // image.
        const double x = std::max(std::fabs(b.l[i]), std::fabs(b.r[i]));
        env += (x - env) * (x > env ? att : rel);
        if (env > threshold) {
            // The power 0.75 is a 4 to 1 ratio: a level 12 dB over the threshold is cut by 9 dB
            // and ends 3 dB over.
            const float g = static_cast<float>(std::pow(threshold / env, 0.75));
            b.l[i] *= g;
            b.r[i] *= g;
        }
    }
    // Measured again because the compressor lowers the level; the first value would leave the part
    // short of targetDb.
    rms = RmsDb(b);
    const float g = static_cast<float>(Synth::DbToGain(targetDb - rms));
    for (size_t i = 0; i < b.Frames(); ++i) {
        b.l[i] *= g;
        b.r[i] *= g;
    }
}

int GmDrumKey(Drum d) {
    switch (d) {
    case Kick: return 36;
    case Snare: return 38;
    case Clap: return 39;
    case ClosedHat: return 42;
    case OpenHat: return 46;
    case Crash: return 49;
    case Shaker: return 44;  // the pedal hat: the kits' maracas speak late and smeared
    case Rim: return 37;
    case TomLow: return 45;
    case TomHigh: return 50;
    default: return 38;
    }
}

struct DrumVoice {
    Synth::Mono sample;
    double gain = 1.0;
    double pan = 0.0;
};

}  // namespace

StereoBuffer RenderSong(const SongPlan& plan, const Style& s, uint64_t seed, size_t frames, TrackLevels* levels) {
    // The product moves neighbouring seeds far apart: seed 1 becomes 2654435761 and seed 2 wraps
    // to 1013904226. Parts add small offsets to sd, and these would otherwise overlap between
    // songs.
    const uint32_t sd = static_cast<uint32_t>(seed * 2654435761u);

    // The acoustic parts, all through one soundfont synthesiser.
    std::vector<Synth::FluidTrack> fluid;
    // Queues a part and returns its index in fluid, or -1 when the style has no program for it and
    // the synthesiser should play it. A layer of -1 takes events from all layers.
    auto fluidTrack = [&](int program, const std::vector<NoteEvent>& events, int layer, double pan) -> int {
        if (program < 0) return -1;
        Synth::FluidTrack t;
        t.program = program;
        t.pan = pan;
        for (const NoteEvent& e : events) {
            if (layer >= 0 && e.layer != layer) continue;
            const double t0 = plan.BeatToSeconds(e.beat);
            t.notes.push_back({t0, std::max(0.03, plan.BeatToSeconds(e.beat + e.beats) - t0), e.midi, e.velocity});
        }
        fluid.push_back(std::move(t));
        return static_cast<int>(fluid.size()) - 1;
    };
    const int fLead[3] = {fluidTrack(s.gmLead, plan.lead, LeadMain, 0.0), fluidTrack(s.gmLeadChorus, plan.lead, LeadChorus, 0.0),
                          fluidTrack(s.gmLeadSoft, plan.lead, LeadSoft, 0.0)};
    const int fDouble = fluidTrack(s.gmLeadDouble, plan.lead, -1, 0.15);
    const int fBass = fluidTrack(s.gmBass, plan.bass, -1, 0.0);
    const int fChords = fluidTrack(s.gmChords, plan.chords, -1, -0.2);
    const int fPad = fluidTrack(s.gmPad, plan.pad, -1, 0.0);
    const int fArp = fluidTrack(s.gmArp, plan.arp, -1, 0.3);
    int fDrums = -1;
    if (s.gmDrums) {
        Synth::FluidTrack t;
        t.drums = true;
        t.program = s.gmDrumKit;
        for (const DrumHit& h : plan.drums)
            t.notes.push_back({plan.BeatToSeconds(h.beat), 0.2, GmDrumKey(h.drum), std::clamp(h.velocity, 0.1, 1.0)});
        fluid.push_back(std::move(t));
        fDrums = static_cast<int>(fluid.size()) - 1;
    }
    // Renders the queued tracks together, so nothing may be queued after this point.
    if (!fluid.empty()) {
        std::string error;
        if (!Synth::RenderFluid(fluid, frames, error)) throw std::runtime_error(error);
    }
    // Moves the finished buffer out, so an index can be taken only once.
    auto take = [&](int index, double targetDb) {
        StereoBuffer b = std::move(fluid[static_cast<size_t>(index)].out);
        Normalise(b, targetDb);
        return b;
    };
    StereoBuffer master(frames), reverbSend(frames), delaySend(frames);
    const std::vector<float> duck = DuckEnvelope(plan, s.duckDepth, frames);

    // Drums.
    std::array<DrumVoice, kDrumCount> kit;
    kit[Kick] = {Synth::Kick(s.kick, sd + 1), 1.0, 0.0};
    kit[Snare] = {Synth::Snare(s.snare, sd + 2), 0.62, 0.0};
    kit[Clap] = {Synth::Clap(s.clap, sd + 3), 0.55, 0.05};
    kit[ClosedHat] = {Synth::Hat(s.hat, sd + 4), 0.26, 0.22};
    // Changed on a copy, as the style is const.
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
        if (fDrums >= 0) {
            drums = take(fDrums, -12.0);
            drumVerb.Add(drums, 0.25f);
        }
        for (const DrumHit& h : plan.drums) {
            if (fDrums >= 0) break;
            const DrumVoice& v = kit[h.drum];
            const double t = plan.BeatToSeconds(h.beat);
            Synth::Place(v.sample, t, v.gain * h.velocity, v.pan, drums);
            // Snare, clap and toms get extra reverb here; the other drums have only the share that
            // sendDrums gives the whole kit.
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

    // Ducking comes first, so the dry signal, the sends and the reported level all carry it. Sends
    // are scaled by level too: a level of 0.25 and a send of 0.5 put 0.125 into the reverb.
    auto mix = [&](StereoBuffer& track, double level, double send, double delay, bool ducked, double* rms) {
        if (ducked) ApplyGain(track, duck);
        if (rms) *rms = RmsDb(track) + Synth::GainToDb(level);
        master.Add(track, static_cast<float>(level));
        if (send > 0) reverbSend.Add(track, static_cast<float>(level * send));
        if (delay > 0) delaySend.Add(track, static_cast<float>(level * delay));
    };

    {
        StereoBuffer lead(frames);
        std::vector<NoteEvent> synthLead;
        // Splits the melody by layer: layers with a program were queued above, the rest go to the
        // synthesiser.
        for (const NoteEvent& e : plan.lead)
            if (fLead[std::clamp(e.layer, 0, 2)] < 0) synthLead.push_back(e);
        if (!synthLead.empty())
            lead = RenderTrack(plan, synthLead, {&s.lead, &s.leadChorus, &s.leadSoft}, frames, sd + 100, 0.0);
        // Each layer is levelled alone, so a quiet instrument in one section matches a loud one in
        // another.
        for (int f : fLead)
            if (f >= 0) lead.Add(take(f, -15.0), 1.0f);
        if (fDouble >= 0) lead.Add(take(fDouble, -15.0), static_cast<float>(s.levelLeadDouble));
        mix(lead, s.levelLead, s.sendLead, s.delayLead, false, levels ? &levels->lead : nullptr);
    }
    {
        // The three patch slots hold the same patch, so an event's layer makes no difference here.
        StereoBuffer bass = fBass >= 0 ? take(fBass, -15.0)
                                       : RenderTrack(plan, plan.bass, {&s.bass, &s.bass, &s.bass}, frames, sd + 200, 0.0);
        Synth::HighpassInPlace(bass, 30.0);
        mix(bass, s.levelBass, 0.0, 0.0, true, levels ? &levels->bass : nullptr);
    }
    if (!plan.chords.empty()) {
        StereoBuffer chords = fChords >= 0 ? take(fChords, -18.0)
                                           : RenderTrack(plan, plan.chords, {&s.chords, &s.chords, &s.chords}, frames, sd + 300, 0.15);
        // Filtered before mixing, which leaves the lows to bass and kick and keeps them out of the
        // reverb.
        Synth::HighpassInPlace(chords, 160.0);
        mix(chords, s.levelChords, s.sendChords, 0.0, true, levels ? &levels->chords : nullptr);
    }
    if (!plan.pad.empty()) {
        StereoBuffer pad = fPad >= 0 ? take(fPad, -20.0) : RenderTrack(plan, plan.pad, {&s.pad, &s.pad, &s.pad}, frames, sd + 400, 0.0);
        Synth::HighpassInPlace(pad, 120.0);
        if (s.chorusPad > 0) Synth::Chorus(pad, 3.0, 0.35, s.chorusPad);
        mix(pad, s.levelPad, s.sendPad, 0.0, true, levels ? &levels->pad : nullptr);
    }
    if (!plan.arp.empty()) {
        StereoBuffer arp = fArp >= 0 ? take(fArp, -20.0) : RenderTrack(plan, plan.arp, {&s.arp, &s.arp, &s.arp}, frames, sd + 500, 0.35);
        Synth::HighpassInPlace(arp, 200.0);
        mix(arp, s.levelArp, s.sendArp, s.delayArp, true, levels ? &levels->arp : nullptr);
    }

    Synth::DelaySettings ds;
    // Times follow the tempo: 0.75 beat at 120 bpm is 0.375 s.
    ds.timeL = s.delayBeatsL * plan.SecondsPerBeat();
    ds.timeR = s.delayBeatsR * plan.SecondsPerBeat();
    ds.feedback = s.delayFeedback;
    // Must come after the mix calls and before the reverb, because the echoes feed the reverb send
    // as well.
    const StereoBuffer echoes = Synth::Delay(delaySend, ds);
    master.Add(echoes, 0.7f);
    reverbSend.Add(echoes, 0.25f);
    const StereoBuffer verb = Synth::Reverb(reverbSend, s.reverb);
    master.Add(verb, 1.0f);
    Synth::HighpassInPlace(master, 25.0);
    // Applied last, so echoes and reverb follow the section level too.
    ApplyGain(master, SectionEnvelope(plan, frames));
    return master;
}

}  // namespace Songs

/*
 * Plays note lists through FluidSynth and collects each track in its own stereo buffer. Tracks are
 * mapped to MIDI channels, notes become a single list of on and off events sorted by frame, and
 * the synthesiser is then run in short blocks with the due events sent before each block. Because
 * every MIDI channel has its own output pair, the result can be split back into tracks. Setup
 * order matters: settings, synthesiser, soundfont, then programs.
 */
#include "synth/fluid_render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <memory>

#ifndef TB_SOUNDFONT
// Used only when the build does not define its own path.
#define TB_SOUNDFONT "/usr/share/sounds/sf2/FluidR3_GM.sf2"
#endif

namespace Synth {
namespace {

struct Event {
    size_t frame;
    bool on;
    int channel, key, velocity;
};

// Channel 9 is percussion in General MIDI, so melodic tracks step over it: track 8 stays on 8,
// track 9 goes to 10.
int ChannelOf(size_t track, bool drums) {
    if (drums) return 9;
    return track < 9 ? static_cast<int>(track) : static_cast<int>(track) + 1;
}

}  // namespace

bool RenderFluid(std::vector<FluidTrack>& tracks, size_t frames, std::string& error) {
    if (tracks.empty()) return true;
    // There are 16 channels and one is kept for drums; the last allowed index, 14, maps to channel
    // 15.
    if (tracks.size() > 15) {
        error = "more than 15 soundfont tracks";
        return false;
    }
    // A null handler drops the messages of that level. The setting is global to the library; error
    // messages keep their handler.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    // Declared before the synthesiser so that it is destroyed after it; FluidSynth needs the
    // settings to outlive the synth.
    std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(new_fluid_settings(), delete_fluid_settings);
    if (!settings) {
        error = "cannot create FluidSynth settings";
        return false;
    }
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
    // One stereo output per MIDI channel, so every track keeps its own buffer for the mix.
    fluid_settings_setint(settings.get(), "synth.audio-channels", 16);
    fluid_settings_setint(settings.get(), "synth.audio-groups", 16);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 0);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings.get(), "synth.polyphony", 512);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    fluid_settings_setnum(settings.get(), "synth.gain", 1.0);
    std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(new_fluid_synth(settings.get()), delete_fluid_synth);
    if (!synth) {
        error = "cannot create the FluidSynth synthesiser";
        return false;
    }
    // The soundfont has to be loaded before the program changes below, which select presets from
    // it.
    if (fluid_synth_sfload(synth.get(), TB_SOUNDFONT, 1) == FLUID_FAILED) {
        error = std::string("cannot load the soundfont ") + TB_SOUNDFONT + " (Debian package fluid-soundfont-gm)";
        return false;
    }

    std::vector<Event> events;
    for (size_t t = 0; t < tracks.size(); ++t) {
        FluidTrack& tr = tracks[t];
        const int ch = ChannelOf(t, tr.drums);
        // On the percussion channel the program picks the drum kit.
        fluid_synth_program_change(synth.get(), ch, std::clamp(tr.program, 0, 127));
        // Controller 10 is pan: -1, 0 and 1 become 1, 64 and 127.
        fluid_synth_cc(synth.get(), ch, 10, std::clamp(static_cast<int>(64 + tr.pan * 63), 0, 127));
        fluid_synth_cc(synth.get(), ch, 7, 110);
        for (const FluidNote& n : tr.notes) {
            const size_t on = static_cast<size_t>(std::max(0.0, n.time) * kSampleRate);
            // A note lasts at least 10 ms, so a zero length still sounds.
            const size_t off = on + static_cast<size_t>(std::max(0.01, n.length) * kSampleRate);
            // This check also protects frames - 1 below, which would wrap around if frames were
            // zero.
            if (on >= frames) continue;
            // A note-on with velocity 0 means note-off in MIDI, so the quietest note is sent as 1.
            // A velocity of 0.5 gives 64.
            const int vel = std::clamp(static_cast<int>(n.velocity * 127.0 + 0.5), 1, 127);
            events.push_back({on, true, ch, std::clamp(n.midi, 0, 127), vel});
            events.push_back({std::min(off, frames - 1), false, ch, std::clamp(n.midi, 0, 127), 0});
        }
        tr.out = StereoBuffer(frames);
    }
    // At one instant, releases come before attacks, so a repeated key sounds again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.frame != b.frame ? a.frame < b.frame : (!a.on && b.on);
    });

    // Events take effect at the start of the block they fall in, so a note may sound up to 63
    // frames early, about 1.3 ms.
    constexpr size_t kBlock = 64;
    std::vector<float> buf(32 * kBlock);
    std::vector<float*> outs(32);
    size_t next = 0;
    for (size_t at = 0; at < frames; at += kBlock) {
        const size_t n = std::min(kBlock, frames - at);
        while (next < events.size() && events[next].frame < at + n) {
            const Event& e = events[next++];
            if (e.on)
                fluid_synth_noteon(synth.get(), e.channel, e.key, e.velocity);
            else
                fluid_synth_noteoff(synth.get(), e.channel, e.key);
        }
        // fluid_synth_process adds to the buffers it is given, so the previous block has to be
        // cleared first.
        std::fill(buf.begin(), buf.end(), 0.0f);
        // Left and right of MIDI channel c are at 2c and 2c + 1, each with room for a full block
        // even when the last one is shorter.
        for (size_t i = 0; i < 32; ++i) outs[i] = buf.data() + i * kBlock;
        if (fluid_synth_process(synth.get(), static_cast<int>(n), 0, nullptr, 32, outs.data()) != FLUID_OK) {
            error = "FluidSynth failed to render";
            return false;
        }
        for (size_t t = 0; t < tracks.size(); ++t) {
            const int ch = ChannelOf(t, tracks[t].drums);
            const float* l = outs[static_cast<size_t>(2 * ch)];
            const float* r = outs[static_cast<size_t>(2 * ch + 1)];
            for (size_t i = 0; i < n; ++i) {
                tracks[t].out.l[at + i] += l[i];
                tracks[t].out.r[at + i] += r[i];
            }
        }
    }
    return true;
}

}  // namespace Synth

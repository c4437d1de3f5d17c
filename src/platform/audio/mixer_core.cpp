/*
 * Turns queued commands and decoded samples into mixed stereo on the thread that calls Mix. Each
 * call first applies the waiting commands to sources and voices, then renders block by block, then
 * publishes positions and hands the buffer to the recorder. Voice numbers below kMaxSources are
 * the clips of the sources with the same numbers; higher ones are one-shots that name their
 * source. Leases and slots the mixer has finished with go back as events, so the main thread does
 * the freeing.
 */
#include "platform/audio/mixer_core.h"

#include "platform/audio/audio_recorder.h"

#include <algorithm>
#include <cstring>

namespace Engine {

MixerCore::MixerCore() {
    groupTarget.fill(1.f);
    groupNow.fill(1.f);
}

void MixerCore::Post(EventType type, uint32_t id) {
    if (!events.Push(Event{type, id})) lostEvents.fetch_add(1, std::memory_order_relaxed);
}

bool MixerCore::HasVoices(uint32_t source) const {
    if (voices[source].active) return true;
    for (int i = Mix::kMaxSources; i < Mix::kMaxVoices; ++i)
        if (voices[i].active && voices[i].source == source) return true;
    return false;
}

void MixerCore::EndVoice(uint32_t index, bool ranOut) {
    Voice& v = voices[index];
    if (!v.active) return;
    if (v.lease) Post(EventType::ReleaseLease, v.lease);
    // A one-shot's voice goes back to the free list. A source's own voice stays with it, and its
    // serial is published as ended only if the clip ran out, not after Stop.
    if (index >= static_cast<uint32_t>(Mix::kMaxSources)) Post(EventType::VoiceFree, index);
    else if (ranOut) status[index].ended.store(v.serial, std::memory_order_release);
    ResetVoice(v, pool);
}

void MixerCore::EndVoicesOf(uint32_t source) {
    EndVoice(source, false);
    for (int i = Mix::kMaxSources; i < Mix::kMaxVoices; ++i)
        if (voices[i].active && voices[i].source == source) EndVoice(static_cast<uint32_t>(i), false);
}

void MixerCore::StartVoice(uint32_t index, const Command& c) {
    Voice& v = voices[index];
    // Asked before the old voice is reset: replacing a sounding voice must not count as starting
    // from silence.
    const bool silentBefore = !HasVoices(c.source);
    // EndVoice would not do here: for a one-shot it would post VoiceFree and put the voice back on
    // the free list while this command is using it.
    if (v.active) {
        if (v.lease) Post(EventType::ReleaseLease, v.lease);
        ResetVoice(v, pool);
    }
    v.active = true;
    v.source = c.source;
    v.lease = c.lease;
    v.serial = c.serial;
    // For a source's voice flag means loop; a one-shot never loops and takes volume as its own
    // scale.
    v.loop = index < static_cast<uint32_t>(Mix::kMaxSources) && c.flag;
    v.scale = index < static_cast<uint32_t>(Mix::kMaxSources) ? 1.f : c.volume;
    v.input = c.input;
    v.readPos = std::clamp<int64_t>(c.start, 0, std::max<int64_t>(c.input.frames, 0));
    v.heard = static_cast<double>(v.readPos);
    // A source that was silent starts at its volume, not with a ramp up from a stale gain.
    if (silentBefore) sources[c.source].gainNow = sources[c.source].Target();
}

void MixerCore::Apply(const Command& c) {
    if (c.type == CommandType::GroupGain) {
        if (c.group < Mix::kGroups) {
            groupTarget[c.group] = c.volume;
            // With flag the gain jumps; without it MixBlock ramps to the target over the next
            // block.
            if (c.flag) groupNow[c.group] = c.volume;
        }
        return;
    }
    if (c.source >= static_cast<uint32_t>(Mix::kMaxSources)) return;
    SourceState& s = sources[c.source];
    switch (c.type) {
        case CommandType::SourceParams: {
            const bool wasLive = s.live;
            s.live = true;
            s.volume = c.volume;
            s.pitch = c.pitch;
            s.mute = c.flag;
            s.group = c.group < Mix::kGroups ? c.group : Mix::kMasterGroup;
            if (!wasLive || !HasVoices(c.source)) s.gainNow = s.Target();
            break;
        }
        case CommandType::Play:
            StartVoice(c.source, c);
            break;
        case CommandType::Seek: {
            Voice& v = voices[c.source];
            // The clip may have ended before the seek arrived; the new lease then has no voice to
            // hold it and is returned at once.
            if (!v.active) {
                if (c.lease) Post(EventType::ReleaseLease, c.lease);
                break;
            }
            if (c.input.stream) {
                if (v.lease) Post(EventType::ReleaseLease, v.lease);
                v.lease = c.lease;
                v.input = c.input;
                v.fed = false;
            }
            // A jump: the converter's history belongs to the old place. Back to a plain copy
            // if the pitch is 1 now.
            pool.Release(v.resampler);
            v.resampler = nullptr;
            v.resampling = false;
            v.discard = 0;
            v.historyFill = 0;
            v.readPos = std::clamp<int64_t>(c.start, 0, std::max<int64_t>(v.input.frames, 0));
            v.heard = static_cast<double>(v.readPos);
            break;
        }
        case CommandType::Pause:
        case CommandType::UnPause:
            for (int i = 0; i < Mix::kMaxVoices; ++i)
                if (voices[i].active && voices[i].source == c.source) voices[i].paused = c.type == CommandType::Pause;
            break;
        case CommandType::Stop:
            EndVoicesOf(c.source);
            break;
        case CommandType::SetLoop:
            voices[c.source].loop = c.flag;
            break;
        case CommandType::OneShot:
            if (c.voice >= static_cast<uint32_t>(Mix::kMaxSources) && c.voice < static_cast<uint32_t>(Mix::kMaxVoices))
                StartVoice(c.voice, c);
            else if (c.lease)
                Post(EventType::ReleaseLease, c.lease);
            break;
        case CommandType::ReleaseSource:
            EndVoicesOf(c.source);
            s = SourceState{};
            // The next owner of the slot counts its serials from the start: it must not read ours.
            status[c.source].seconds.store(0, std::memory_order_relaxed);
            status[c.source].applied.store(0, std::memory_order_relaxed);
            status[c.source].ended.store(0, std::memory_order_relaxed);
            // Posted last, when the voices are ended and the status is cleared, because the main
            // thread may give the slot away as soon as it sees this.
            Post(EventType::SourceFree, c.source);
            return;
        case CommandType::GroupGain:
            break;
    }
    if (c.type == CommandType::Play || c.type == CommandType::Seek)
        status[c.source].seconds.store(voices[c.source].Seconds(), std::memory_order_relaxed);
    // Stored after seconds with release order: a reader that sees this serial through acquire also
    // sees the new position, not the old one.
    if (c.serial) status[c.source].applied.store(c.serial, std::memory_order_release);
}

void MixerCore::MixBlock(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * 2 * frames);
    VoiceContext ctx{pool, discard, kDiscardFrames};
    const float step = 1.f / static_cast<float>(frames);
    for (int i = 0; i < Mix::kMaxVoices; ++i) {
        Voice& v = voices[i];
        if (!v.active || v.paused) continue;
        const SourceState& s = sources[v.source];
        bool ended = false;
        const int got = RenderVoice(v, block, frames, s.pitch, ctx, ended);
        // Gains move linearly across the block: a volume or group change never steps.
        const float a = s.gainNow * groupNow[s.group] * v.scale;
        const float b = s.Target() * groupTarget[s.group] * v.scale;
        if (a == b) {
            if (a != 0.f)
                for (int k = 0; k < 2 * got; ++k) out[k] += block[k] * a;
        } else {
            // From a = 0 to b = 1 over 4 frames the gains are 0.25, 0.5, 0.75 and 1, so the next
            // block starts where this one ends.
            const float d = (b - a) * step;
            for (int k = 0; k < got; ++k) {
                const float g = a + d * static_cast<float>(k + 1);
                out[2 * k] += block[2 * k] * g;
                out[2 * k + 1] += block[2 * k + 1] * g;
            }
        }
        if (ended) EndVoice(static_cast<uint32_t>(i), true);
    }
    // Only after the last voice: a clip and its one-shots share gainNow, and updating it inside
    // the loop would rob later voices of the ramp.
    for (auto& s : sources) s.gainNow = s.Target();
    groupNow = groupTarget;
    if (ctx.underrun) underruns.fetch_add(1, std::memory_order_relaxed);
    if (ctx.starved) starved.fetch_add(1, std::memory_order_relaxed);
}

void MixerCore::Mix(float* out, int frames) {
    Command c;
    while (commands.Pop(c)) Apply(c);
    int done = 0;
    while (done < frames) {
        // The last block may be shorter, and its ramp then spans just those frames: with 1000
        // frames and blocks of, say, 400, n is 400, 400 and 200.
        const int n = std::min(Mix::kBlockFrames, frames - done);
        MixBlock(out + 2 * done, n);
        done += n;
    }
    for (int i = 0; i < Mix::kMaxSources; ++i)
        if (voices[i].active) status[i].seconds.store(voices[i].Seconds(), std::memory_order_release);
    framesMixed.fetch_add(frames, std::memory_order_relaxed);
    // The recorder gets the whole buffer once per call, with the group gains applied.
    if (AudioRecorder* r = recorder.load(std::memory_order_acquire)) r->Push(out, frames);
}

}  // namespace Engine

/*
 * Renders a voice's stereo frames from a memory clip or a stream's ring. RenderVoice picks the
 * path for each block: a plain copy while the ratio is 1, or a converter borrowed from the pool
 * once it differs. The copy path keeps the latest frames as history, and StartResampling feeds
 * them to the converter so the switch is seamless. Both paths advance the heard position and
 * report when input ends. ResetVoice gives the converter back.
 */
#include "platform/audio/voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_stream.h"

namespace Engine {
namespace {
// libsamplerate wants a real pointer even for zero frames.
const float kNoInput[2] = {0.f, 0.f};

double RatioFor(const Voice& v, float pitch) {
    // Output frames per input frame: input at the mix rate with pitch 2 gives 0.5. Input at half
    // the mix rate with pitch 2 gives 1, so it is copied directly.
    return static_cast<double>(Mix::kRate) / (static_cast<double>(v.input.rate) * pitch);
}

// Keeps the newest frames, oldest first. With 100 stored and 50 played, keep is 78: the oldest 22
// go, the rest slide down, and the fill becomes 128.
void Remember(Voice& v, const float* played, int frames) {
    constexpr int H = Voice::kHistoryFrames;
    if (frames >= H) {
        std::memcpy(v.history, played + 2 * (frames - H), sizeof(float) * 2 * H);
        v.historyFill = H;
        return;
    }
    const int keep = std::min(v.historyFill, H - frames);
    std::memmove(v.history, v.history + 2 * (v.historyFill - keep), sizeof(float) * 2 * keep);
    std::memcpy(v.history + 2 * keep, played, sizeof(float) * 2 * frames);
    v.historyFill = keep + frames;
}

void WrapHeard(Voice& v) {
    const double len = static_cast<double>(v.input.frames);
    // A length of zero or less gives nothing to wrap or clamp against, so the position just grows.
    if (len <= 0) return;
    if (v.loop) {
        if (v.heard >= len) v.heard = std::fmod(v.heard, len);
    } else if (v.heard > len) {
        v.heard = len;
    }
}

// Pitch 1 at the device rate: a plain copy, exact.
int RenderDirect(Voice& v, float* out, int frames, VoiceContext& ctx, bool& ended) {
    int done = 0;
    if (v.input.stream) {
        SampleRing& ring = v.input.stream->ring;
        while (done < frames) {
            size_t avail = 0;
            const float* p = ring.ReadRegion(avail);
            if (avail == 0) {
                // The decoder may commit its last frames between the empty read and this flag, so
                // the ring is checked again; otherwise that tail could be cut off.
                if (v.input.stream->finished.load(std::memory_order_acquire) && ring.Readable() == 0)
                    ended = true;
                else if (v.fed)
                    ctx.underrun = true;
                break;
            }
            const int k = static_cast<int>(std::min<size_t>(avail, static_cast<size_t>(frames - done)));
            std::memcpy(out + 2 * done, p, sizeof(float) * 2 * k);
            ring.CommitRead(static_cast<size_t>(k));
            done += k;
            v.fed = true;
        }
        v.heard += done;
        WrapHeard(v);
    } else {
        while (done < frames) {
            int64_t left = v.input.frames - v.readPos;
            if (left <= 0) {
                // Without the length test an empty looping clip would spin here forever.
                if (v.loop && v.input.frames > 0) {
                    v.readPos = 0;
                    continue;
                }
                ended = true;
                break;
            }
            const int k = static_cast<int>(std::min<int64_t>(left, frames - done));
            std::memcpy(out + 2 * done, v.input.data + 2 * v.readPos, sizeof(float) * 2 * k);
            v.readPos += k;
            done += k;
        }
        v.heard = static_cast<double>(v.readPos);
    }
    if (done > 0) Remember(v, out, done);
    return done;
}

// The pitch left 1: take a converter and feed it the frames just heard, dropping the output
// that covers them, so the first kept output lands on the current position with a full filter
// history behind it (no step in the waveform).
void StartResampling(Voice& v, double ratio, VoiceContext& ctx) {
    v.resampler = ctx.pool.Acquire();
    if (!v.resampler) {
        // The voice stays on the direct path, ignoring pitch, and RenderVoice tries again on the
        // next block.
        ctx.starved = true;
        return;
    }
    v.resampling = true;
    v.resampler->Reset(ratio);
    v.discard = 0;
    if (v.historyFill == 0) return;
    long produced = 0;
    long fed = 0;
    while (fed < v.historyFill) {
        const auto r = v.resampler->Process(v.history + 2 * fed, v.historyFill - fed, ctx.discard, ctx.discardFrames, false);
        fed += r.used;
        produced += r.generated;
        if (r.used == 0 && r.generated == 0) break;
    }
    // The converter may hold back part of its output. With 128 history frames at ratio 0.5, 64
    // outputs cover them; if 40 came out already, 24 remain to drop.
    v.discard = std::max(0L, std::lround(v.historyFill * ratio) - produced);
}

int RenderResampled(Voice& v, float* out, int frames, double ratio, VoiceContext& ctx, bool& ended) {
    v.resampler->SetRatio(ratio);
    int done = 0;
    while (done < frames) {
        const float* in = kNoInput;
        long inFrames = 0;
        bool endOfInput = false;
        if (v.input.stream) {
            size_t avail = 0;
            const float* p = v.input.stream->ring.ReadRegion(avail);
            if (avail > 0) {
                in = p;
                inFrames = static_cast<long>(avail);
                v.fed = true;
            } else if (v.input.stream->finished.load(std::memory_order_acquire) &&
                       v.input.stream->ring.Readable() == 0) {
                endOfInput = true;
            } else {
                if (v.fed) ctx.underrun = true;
                break;
            }
        } else {
            int64_t left = v.input.frames - v.readPos;
            if (left <= 0 && v.loop && v.input.frames > 0) {
                v.readPos = 0;
                left = v.input.frames;
            }
            if (left > 0) {
                in = v.input.data + 2 * v.readPos;
                // The cap keeps the count within a long of any size; the next pass reads on from
                // readPos.
                inFrames = static_cast<long>(std::min<int64_t>(left, 1 << 20));
            } else {
                endOfInput = true;
            }
        }
        // Dropped output advances neither done nor heard, because direct play already counted
        // those frames.
        const bool dropping = v.discard > 0;
        float* dst = dropping ? ctx.discard : out + 2 * done;
        const long cap = dropping ? std::min(v.discard, ctx.discardFrames) : frames - done;
        const auto r = v.resampler->Process(in, inFrames, dst, cap, endOfInput);
        if (v.input.stream)
            v.input.stream->ring.CommitRead(static_cast<size_t>(r.used));
        else
            v.readPos += r.used;
        if (dropping) {
            v.discard -= r.generated;
        } else {
            done += static_cast<int>(r.generated);
            // Converts output back to input time: 480 frames at ratio 0.5 are 960 input frames.
            v.heard += static_cast<double>(r.generated) / ratio;
            WrapHeard(v);
        }
        // At the end of input the converter still has a tail to flush, so the voice ends only when
        // nothing more comes out. Without progress before that, the loop stops but the voice lives
        // on.
        if (r.generated == 0 && r.used == 0) {
            if (endOfInput) ended = true;
            break;
        }
    }
    return done;
}
}  // namespace

ResamplerPool::ResamplerPool() {
    for (auto& r : all) {
        r = std::make_unique<Resampler>();
        // Invalid converters never enter the free list, so Acquire returns a working one or null.
        if (r->IsValid()) freeList[freeCount++] = r.get();
    }
}

Resampler* ResamplerPool::Acquire() { return freeCount > 0 ? freeList[--freeCount] : nullptr; }

void ResamplerPool::Release(Resampler* r) {
    if (r && freeCount < Mix::kResamplers) freeList[freeCount++] = r;
}

void ResetVoice(Voice& v, ResamplerPool& pool) {
    // Must come before the pointer is cleared, or the converter would be lost to the pool. Release
    // ignores null.
    pool.Release(v.resampler);
    v.resampler = nullptr;
    v.resampling = false;
    v.active = false;
    v.paused = false;
    v.discard = 0;
    v.historyFill = 0;
    v.fed = false;
    v.lease = 0;
    v.input = {};
}

int RenderVoice(Voice& v, float* out, int frames, float pitch, VoiceContext& ctx, bool& ended) {
    ended = false;
    const double ratio = RatioFor(v, pitch);
    // Once resampling, a voice keeps its converter even if the ratio returns to 1, until
    // ResetVoice.
    if (!v.resampling && ratio != 1.0) StartResampling(v, ratio, ctx);
    if (v.resampling) return RenderResampled(v, out, frames, ratio, ctx, ended);
    return RenderDirect(v, out, frames, ctx, ended);
}

}  // namespace Engine

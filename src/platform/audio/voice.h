#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/audio/mixer_protocol.h"
#include "platform/audio/resampler.h"

namespace Engine {

// Converters made at start-up and lent to voices that need one; the mixer thread alone uses it.
class ResamplerPool {
public:
    ResamplerPool();
    Resampler* Acquire();
    void Release(Resampler* r);
    int Available() const { return freeCount; }

private:
    std::array<std::unique_ptr<Resampler>, Mix::kResamplers> all;
    std::array<Resampler*, Mix::kResamplers> freeList{};
    int freeCount = 0;
};

// One sound being played: the source's own clip or a one-shot. Mixer thread only.
struct Voice {
    // Frames remembered from direct play, to prime a converter when the pitch leaves 1.
    static constexpr int kHistoryFrames = 128;

    bool active = false;
    bool paused = false;
    bool loop = false;
    bool resampling = false;
    bool fed = false;  // input has arrived: a stream that is still opening is not an underrun
    uint32_t source = 0;
    uint32_t lease = 0;
    uint32_t serial = 0;
    float scale = 1.f;
    VoiceInput input;
    int64_t readPos = 0;  // next input frame to read (memory input)
    double heard = 0;     // input frames that have reached the output
    long discard = 0;     // converter output still to drop after priming
    Resampler* resampler = nullptr;
    int historyFill = 0;
    float history[kHistoryFrames * 2] = {};

    double Seconds() const { return input.rate > 0 ? heard / input.rate : 0; }
};

// What rendering needs besides the voice; owned by the mixer.
struct VoiceContext {
    ResamplerPool& pool;
    float* discard;  // scratch for primed output that is dropped
    long discardFrames;
    bool underrun = false;   // a stream had no data ready this block
    bool starved = false;    // no converter was free
};

// Renders up to frames stereo frames into out (overwriting) at the given pitch. Returns the
// frames written; ended is set when the input ran out (the voice is done).
int RenderVoice(Voice& v, float* out, int frames, float pitch, VoiceContext& ctx, bool& ended);
// Puts the voice back to its idle state (returning any converter).
void ResetVoice(Voice& v, ResamplerPool& pool);

}  // namespace Engine

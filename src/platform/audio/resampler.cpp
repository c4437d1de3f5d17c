/*
 * Wraps one libsamplerate state for two-channel float audio. Reset begins a new sound at a ratio,
 * SetRatio changes it midway, and Process converts as much as input and output room allow. If
 * creation fails, the state stays null and these calls do nothing.
 */
#include "platform/audio/resampler.h"

#include <samplerate.h>

#include "platform/core/log.h"

namespace Engine {
namespace {
SRC_STATE* S(void* p) { return static_cast<SRC_STATE*>(p); }
}  // namespace

Resampler::Resampler() {
    int error = 0;
    state = src_new(SRC_SINC_FASTEST, 2, &error);
    if (!state) Log::Errorf("Audio: cannot create a resampler ({})", src_strerror(error));
}

Resampler::~Resampler() {
    if (state) src_delete(S(state));
}

void Resampler::Reset(double ratio) {
    if (!state) return;
    src_reset(S(state));
    currentRatio = ratio;
    src_set_ratio(S(state), ratio);
}

void Resampler::SetRatio(double ratio) {
    if (!state || ratio == currentRatio) return;
    currentRatio = ratio;
    // src_process glides from its last ratio to the one in SRC_DATA; setting it here first makes
    // the two equal.
    src_set_ratio(S(state), ratio);
}

Resampler::Result Resampler::Process(const float* in, long inFrames, float* out, long outFrames, bool endOfInput) {
    Result r;
    if (!state) return r;
    SRC_DATA d{};
    d.data_in = in;
    d.input_frames = inFrames;
    d.data_out = out;
    d.output_frames = outFrames;
    d.src_ratio = currentRatio;
    d.end_of_input = endOfInput ? 1 : 0;
    // An error reports zero frames used and generated, which callers see as no progress.
    if (src_process(S(state), &d) != 0) return r;
    r.used = d.input_frames_used;
    r.generated = d.output_frames_gen;
    return r;
}

}  // namespace Engine

#pragma once

namespace Engine {

// A libsamplerate converter (SINC_FASTEST, stereo) created up front; Process never allocates.
// Its output is time-aligned with its input: output frame j sits at input time j / ratio.
class Resampler {
public:
    Resampler();
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    bool IsValid() const { return state != nullptr; }
    // Forgets the history; the next Process starts at the given ratio (output rate / input rate).
    void Reset(double ratio);
    // A ratio change takes effect at once (no ramp inside libsamplerate): the waveform stays
    // continuous, only its speed steps.
    void SetRatio(double ratio);
    double ratio() const { return currentRatio; }

    struct Result {
        long used = 0;
        long generated = 0;
    };
    Result Process(const float* in, long inFrames, float* out, long outFrames, bool endOfInput);

private:
    void* state = nullptr;
    double currentRatio = 1.0;
};

}  // namespace Engine

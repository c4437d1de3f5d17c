#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace Engine {

class MixerCore;

// The headless device: mixes on the main thread, at the end of each frame, as many frames as
// that frame took in real time (the fraction carried to the next frame), through the same mix
// function as the real device. Tests read what it played from the capture buffer.
class NullAudioDevice {
public:
    // beforeBlock runs before every block is mixed (the engine uses it to let the decode
    // thread catch up, as it would in real time).
    NullAudioDevice(MixerCore& core, std::function<void()> beforeBlock);

    // Mixes the frames of seconds of real time.
    void Advance(double seconds);
    void MixFrames(int64_t frames);

    // While capturing, every mixed frame is appended (interleaved stereo).
    void StartCapture();
    void StopCapture();
    bool IsCapturing() const { return capturing; }
    const std::vector<float>& Capture() const { return captured; }
    void ClearCapture() { captured.clear(); }
    int64_t FramesMixed() const { return mixed; }

private:
    MixerCore& core;
    std::function<void()> beforeBlock;
    std::vector<float> buffer;
    std::vector<float> captured;
    double carry = 0;
    int64_t mixed = 0;
    bool capturing = false;
};

}  // namespace Engine

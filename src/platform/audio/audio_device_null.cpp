/*
 * Drives the mixer without a sound card, turning elapsed time into whole frames and mixing them in
 * blocks.
 */
#include "platform/audio/audio_device_null.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/mixer_core.h"

namespace Engine {

NullAudioDevice::NullAudioDevice(MixerCore& core, std::function<void()> beforeBlock)
    : core(core), beforeBlock(std::move(beforeBlock)), buffer(Mix::kBlockFrames * Mix::kChannels) {}

void NullAudioDevice::Advance(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    const double exact = carry + seconds * Mix::kRate;
    const double whole = std::floor(exact);
    // For 800.4 frames, 800 are mixed and 0.4 waits for the next call, so rounding does not add up
    // to drift.
    carry = exact - whole;
    MixFrames(static_cast<int64_t>(whole));
}

void NullAudioDevice::MixFrames(int64_t frames) {
    while (frames > 0) {
        const int n = static_cast<int>(std::min<int64_t>(frames, Mix::kBlockFrames));
        if (beforeBlock) beforeBlock();
        core.Mix(buffer.data(), n);
        // The last block may be short, so only its n frames are copied.
        if (capturing) captured.insert(captured.end(), buffer.begin(), buffer.begin() + n * Mix::kChannels);
        mixed += n;
        frames -= n;
    }
}

void NullAudioDevice::StartCapture() { capturing = true; }
void NullAudioDevice::StopCapture() { capturing = false; }

}  // namespace Engine

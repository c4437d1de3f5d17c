#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/audio/sample_ring.h"
#include "platform/audio/sound_file.h"

namespace Engine {

// One playback of a streamed clip: the decode thread fills the ring from the file, the mixer
// drains it. Created by the main thread for each start or seek; freed by the main thread once
// the mixer has let go of it.
class AudioStream {
public:
    // About 2.7 s at 48 kHz: a stalled game thread or a slow disk never starve the mixer, even
    // at three times the speed.
    static constexpr size_t kRingFrames = 131072;
    static constexpr int64_t kChunkFrames = 4096;

    AudioStream(std::filesystem::path file, int64_t startFrame, int64_t totalFrames, int rate, bool loop);

    SampleRing ring{kRingFrames};
    const int rate;
    const int64_t totalFrames;
    std::atomic<bool> loop;
    // The decoder has written its last frame (end of a non-looping file, or a read failure).
    std::atomic<bool> finished{false};
    // Main thread: nobody reads it any more; the decoder drops it.
    std::atomic<bool> retired{false};

    // Decode thread: decodes one chunk if there is room. Returns whether it did any work.
    bool FillStep();
    // As full as the decoder will make it.
    bool Filled() const { return finished.load(std::memory_order_acquire) || ring.Writable() < kChunkFrames; }

private:
    std::filesystem::path path;
    SoundFile file;
    int64_t startFrame;
    int64_t position = 0;  // next frame of the file to decode
    bool opened = false;
};

}  // namespace Engine

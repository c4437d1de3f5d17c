#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/audio/sample_ring.h"

namespace Engine {

// Writes the mixed output (after the mixer groups, before the device) to a 48 kHz float stereo
// WAV file. The mixer hands each buffer over through a lock-free ring and never waits; a writer
// thread empties the ring into the file. A buffer that finds the ring full is dropped and
// counted (a real-time device must not wait for a disk); the headless device, which runs on the
// main thread, waits for room before it mixes, so a headless recording is complete.
class AudioRecorder {
public:
    // About 5 s of sound: a slow disk stalls the writer that long before anything is lost.
    static constexpr size_t kRingFrames = 1 << 18;

    // Opens the file (nullptr and error on failure) and starts the writer.
    static std::unique_ptr<AudioRecorder> Open(const std::filesystem::path& file, std::string& error);
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // The mixer's thread: copies what fits, never blocks or allocates.
    void Push(const float* interleaved, int frames);
    // The headless device's thread: waits until a block fits.
    void WaitForRoom(int frames);
    // Stops taking buffers, writes out what the ring holds and closes the file.
    void Finish();

    int64_t FramesWritten() const { return written.load(std::memory_order_relaxed); }
    int64_t FramesDropped() const { return dropped.load(std::memory_order_relaxed); }
    const std::filesystem::path& File() const { return path; }

private:
    AudioRecorder() : ring(kRingFrames) {}
    void WriterLoop();

    SampleRing ring;
    std::filesystem::path path;
    void* file = nullptr;  // SNDFILE
    std::thread writer;
    std::atomic<bool> accepting{true};
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> written{0};
    std::atomic<int64_t> dropped{0};
    bool finished = false;
};

}  // namespace Engine

#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace Engine {

// Single-producer single-consumer ring of interleaved stereo float frames: the decode thread
// writes, the mixer reads. Both ends work on contiguous regions in place (no copies, no locks).
class SampleRing {
public:
    static constexpr int kChannels = 2;

    // capacity in frames, rounded up to a power of two.
    explicit SampleRing(size_t capacityFrames) {
        size_t c = 1;
        while (c < capacityFrames) c <<= 1;
        mask = c - 1;
        data = std::make_unique<float[]>(c * kChannels);
    }
    SampleRing(const SampleRing&) = delete;
    SampleRing& operator=(const SampleRing&) = delete;

    size_t Capacity() const { return mask + 1; }
    size_t Readable() const {
        return writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_relaxed);
    }
    size_t Writable() const {
        return Capacity() - (writeIndex.load(std::memory_order_relaxed) - readIndex.load(std::memory_order_acquire));
    }

    // Producer: where the next frames go, and how many fit there without wrapping.
    float* WriteRegion(size_t& frames) {
        const size_t w = writeIndex.load(std::memory_order_relaxed);
        const size_t free = Capacity() - (w - readIndex.load(std::memory_order_acquire));
        const size_t start = w & mask;
        frames = std::min(free, Capacity() - start);
        return data.get() + start * kChannels;
    }
    void CommitWrite(size_t frames) { writeIndex.store(writeIndex.load(std::memory_order_relaxed) + frames, std::memory_order_release); }

    // Consumer: the oldest unread frames, up to the wrap.
    const float* ReadRegion(size_t& frames) const {
        const size_t r = readIndex.load(std::memory_order_relaxed);
        const size_t avail = writeIndex.load(std::memory_order_acquire) - r;
        const size_t start = r & mask;
        frames = std::min(avail, Capacity() - start);
        return data.get() + start * kChannels;
    }
    void CommitRead(size_t frames) { readIndex.store(readIndex.load(std::memory_order_relaxed) + frames, std::memory_order_release); }

private:
    std::unique_ptr<float[]> data;
    size_t mask = 0;
    alignas(64) std::atomic<size_t> writeIndex{0};
    alignas(64) std::atomic<size_t> readIndex{0};
};

}  // namespace Engine

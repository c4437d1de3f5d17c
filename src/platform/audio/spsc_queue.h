#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace Engine {

// Bounded single-producer single-consumer queue. Push and Pop never lock or allocate, so the
// audio callback can sit on either end.
template <class T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // capacity is rounded up to a power of two.
    explicit SpscQueue(size_t capacity) {
        size_t c = 1;
        while (c < capacity) c <<= 1;
        mask = c - 1;
        items = std::make_unique<T[]>(c);
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    bool Push(const T& item) {
        const size_t w = writeIndex.load(std::memory_order_relaxed);
        if (w - readIndex.load(std::memory_order_acquire) > mask) return false;
        items[w & mask] = item;
        writeIndex.store(w + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& item) {
        const size_t r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire)) return false;
        item = items[r & mask];
        readIndex.store(r + 1, std::memory_order_release);
        return true;
    }
    size_t Size() const { return writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_acquire); }
    size_t Capacity() const { return mask + 1; }

private:
    std::unique_ptr<T[]> items;
    size_t mask = 0;
    alignas(64) std::atomic<size_t> writeIndex{0};
    alignas(64) std::atomic<size_t> readIndex{0};
};

}  // namespace Engine

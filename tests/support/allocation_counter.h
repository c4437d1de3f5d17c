#pragma once
// Counts the heap allocations made through operator new on the current thread while a probe is
// armed. It replaces the global allocation functions, so include it in exactly one file of a
// test program (a second one fails to link). Under AddressSanitizer the replacements allocate
// through its malloc and free: overflows, use after free and leaks are still caught.
#include <cstdlib>
#include <new>

namespace AllocationCounter {

inline thread_local bool t_armed = false;
inline thread_local long t_count = 0;

// Counts this thread's allocations from its creation until it is destroyed.
class Probe {
public:
    Probe() {
        t_count = 0;
        t_armed = true;
    }
    ~Probe() { t_armed = false; }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    long Count() const { return t_count; }
};

inline void* Allocate(std::size_t n) {
    if (t_armed) ++t_count;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t n, std::align_val_t a) {
    if (t_armed) ++t_count;
    const std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

}  // namespace AllocationCounter

void* operator new(std::size_t n) {
    return AllocationCounter::Allocate(n);
}
void* operator new[](std::size_t n) {
    return AllocationCounter::Allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return AllocationCounter::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return AllocationCounter::Allocate(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t n, std::align_val_t a) {
    return AllocationCounter::AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return AllocationCounter::AllocateAligned(n, a);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return AllocationCounter::AllocateAligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    try {
        return AllocationCounter::AllocateAligned(n, a);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

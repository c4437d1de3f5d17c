/*
 * Replaces the global operator new so that its calls raise one atomic counter, read by
 * AllocCount::Total, before malloc supplies the memory.
 */
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "../alloc_sites.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

long AllocCount::Total() { return g_allocations.load(); }

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    AllocSites::Record();
    // malloc(0) may return null, which would pass for a failure here.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

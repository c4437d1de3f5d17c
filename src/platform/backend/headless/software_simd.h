#pragma once
// The vector forms the rasteriser's kernels are written in: SSE2 wherever the compiler targets
// it, and on x86-64 also AVX2 and AVX-512, compiled function by function and chosen when the
// program starts. Every file of the rasteriser that uses them includes this.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TB_WIDE_VECTORS 1
#define TB_WIDEST_VECTORS 1
// A kernel compiled for AVX2, run only where WideVectorsOn().
#define TB_AVX2 __attribute__((target("avx2")))
#endif

namespace Engine::RasterSpans {

// Whether the eight-pixel (AVX2) and the glows' sixteen-lane (AVX-512) kernels run: on where
// the processor has them; SoftwareRaster's switches turn them off and on again.
inline bool& WideVectorsOn() {
#if defined(TB_WIDE_VECTORS)
    static bool on = __builtin_cpu_supports("avx2");
#else
    static bool on = false;
#endif
    return on;
}

inline bool& WidestVectorsOn() {
#if defined(TB_WIDEST_VECTORS)
    static bool on = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    static bool on = false;
#endif
    return on;
}

}  // namespace Engine::RasterSpans

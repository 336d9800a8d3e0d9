#include "render/kernels/TierChoice.h"

#include <algorithm>

BlendTier TierChoice::widest = BlendTier::Avx512;

BlendTier TierChoice::available() {
#if KAVORYN_DRAW_WIDE
    static const BlendTier processor = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                                           ? BlendTier::Avx512
                                       : __builtin_cpu_supports("avx2") ? BlendTier::Avx2
                                                                        : BlendTier::Sse2;
    return processor;
#elif KAVORYN_DRAW_SIMD
    return BlendTier::Sse2; // WebAssembly SIMD: a module built with it runs only where it exists
#else
    return BlendTier::Portable;
#endif
}

BlendTier TierChoice::active() {
#if KAVORYN_DRAW_SIMD
    // SSE2 at the least: it is part of every processor a SIMD build runs on.
    return std::max(std::min(available(), widest), BlendTier::Sse2);
#else
    return BlendTier::Portable;
#endif
}

const char* blendTierName(BlendTier tier) {
    switch (tier) {
    case BlendTier::Portable:
        return "portable";
    case BlendTier::Sse2:
        return "SSE2";
    case BlendTier::Avx2:
        return "AVX2";
    case BlendTier::Avx512:
        return "AVX-512";
    }
    return "unknown";
}

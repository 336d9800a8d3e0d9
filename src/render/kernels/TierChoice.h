// TierChoice: which instruction-set tier the sprite blends take. Built with SIMD steps (x86-64,
// or WebAssembly with its SIMD and emscripten's SSE2 headers, unless KAVORYN_PORTABLE_DRAW is
// defined) the widest the processor has, up to `widest`; built without, always the portable one.
// The only place the tier is chosen; every tier gives the same bytes.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && !defined(KAVORYN_PORTABLE_DRAW)
#define KAVORYN_DRAW_SIMD 1
#else
#define KAVORYN_DRAW_SIMD 0
#endif

// The AVX2 and AVX-512 tiers exist on x86-64 only: in WebAssembly the SSE2 tier is the widest, its
// intrinsics turned into WebAssembly SIMD by emscripten's headers.
#if KAVORYN_DRAW_SIMD && defined(__x86_64__)
#define KAVORYN_DRAW_WIDE 1
#else
#define KAVORYN_DRAW_WIDE 0
#endif

// Portable: plain C++, one pixel at a time. SSE2: four pixels at a time (WebAssembly's 128-bit
// SIMD in the browser build). AVX2: eight. AVX-512:
// eight, with a turned sprite's screen pixels read and written by gather and scatter.
enum class BlendTier : std::uint8_t { Portable, Sse2, Avx2, Avx512 };

class TierChoice {
  public:
    // The widest tier the blends may take. For tests and benchmarks, so every tier the machine has
    // can be held to the same reference; Avx512 (no cap) by default. Set on the game's thread
    // between frames, never while one is being written.
    static BlendTier widest;
    // The tier the blends take now: the processor's widest, capped by widest. Portable in a build
    // without SIMD steps, whatever widest says.
    static BlendTier active();
    // The processor's widest tier this build can use, asked once.
    static BlendTier available();
};

const char* blendTierName(BlendTier tier);

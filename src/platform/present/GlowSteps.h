// GlowSteps: the row operations the glow stage is built from, in one table per instruction-set
// tier (plain C++, SSE2, AVX2), the tier picked once from what the processor has, as the
// renderer picks its blend steps. Every tier gives the plain one's bytes exactly; the tests hold
// each to it. Rows are B,G,R,x pixels; the x byte of every level the stage makes is 0.
#pragma once

#include <cstdint>

struct GlowSteps {
    enum class Tier : std::uint8_t { Plain, Sse2, Avx2 };

    // out[i] = the rounded mean of above[2i], above[2i+1], below[2i], below[2i+1], each channel
    // first lowered by threshold (saturating at 0); outPixels outputs, x bytes 0.
    void (*halveRow)(const std::uint8_t* above, const std::uint8_t* below, std::uint8_t* out, int outPixels,
                     std::uint8_t threshold);
    // The five-tap blur (kBlurTaps) along a row of pixels, what lies beyond its ends counted black.
    void (*blurRow)(const std::uint8_t* in, std::uint8_t* out, int pixels);
    // The same blur down a column: rows[0..4] are the rows two above to two below (a black row
    // stands in beyond the picture's edge), bytes the row's length.
    void (*blurColumn)(const std::uint8_t* const rows[5], std::uint8_t* out, int bytes);
    // out = min(255, round(in * factor / 255) * 2^doublings), each byte; factor 0..255.
    void (*weighRow)(const std::uint8_t* in, std::uint8_t* out, int bytes, int factor, int doublings);
    // One output row of a four-times bilinear enlargement of a level, added to under (saturating)
    // into out, which may be under: the level's rows upper and lower taken upperEighths : 8 -
    // upperEighths, then along the row pixels sampled as a GPU samples at output pixel centres
    // (clamped at the ends). levelPixels in, 4 x levelPixels out.
    void (*enlargeAddRow)(const std::uint8_t* upper, const std::uint8_t* lower, int upperEighths,
                          const std::uint8_t* under, std::uint8_t* out, int levelPixels);

    // Weights of the blur taps, two left of the pixel to two right, in 255ths (they sum to 255,
    // a binomial 1-4-6-4-1 as near as whole 255ths get).
    static constexpr int kBlurTaps[5] = {16, 64, 95, 64, 16};
    // The eighths of the left (or upper) neighbour for each of the four output pixels a level
    // pixel spans, and which pair they mix: phases 0 and 1 the pixel and the one before it.
    static constexpr int kEnlargeEighths[4] = {3, 1, 7, 5};

    // A tier's table; one wider than processorTier() must never be run (tests and the bench
    // skip those).
    static const GlowSteps& forTier(Tier tier);
    // The widest tier the processor runs.
    static Tier processorTier();
    // What the stage uses: the processor's tier, but no wider than widest.
    static const GlowSteps& chosen();
    static Tier widest; // Avx2 unless a test or bench narrows it
};

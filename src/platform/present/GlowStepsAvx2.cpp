// The glow's row operations thirty-two bytes a step with AVX2, for processors that have it
// (GlowSteps::processorTier). Only these functions carry the avx2 target, never the file's
// build flags, so nothing here runs on a processor without it. Lane for lane the plain tier's
// integer arithmetic; row ends go through GlowRowMath.
#ifdef __SSE2__
#include "platform/present/GlowRowMath.h"

#include <immintrin.h>

#define KAVORYN_GLOW_AVX2 __attribute__((target("avx2")))

namespace {

using Byte = std::uint8_t;

const GlowSteps& plainSteps() {
    return GlowSteps::forTier(GlowSteps::Tier::Plain);
}

[[gnu::always_inline]] KAVORYN_GLOW_AVX2 inline __m256i div255(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}
[[gnu::always_inline]] KAVORYN_GLOW_AVX2 inline __m256i load(const Byte* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::always_inline]] KAVORYN_GLOW_AVX2 inline void store(Byte* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Four output pixels' unrounded sums from eight lit pixels of each row, in the order
// [0, 2 | 1, 3] that unpacking within 128-bit lanes leaves.
[[gnu::always_inline]] KAVORYN_GLOW_AVX2 inline __m256i pairSums(__m256i above, __m256i below) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i first =
        _mm256_add_epi16(_mm256_unpacklo_epi8(above, zero), _mm256_unpacklo_epi8(below, zero));
    const __m256i second =
        _mm256_add_epi16(_mm256_unpackhi_epi8(above, zero), _mm256_unpackhi_epi8(below, zero));
    return _mm256_add_epi16(_mm256_unpacklo_epi64(first, second), _mm256_unpackhi_epi64(first, second));
}

KAVORYN_GLOW_AVX2 void halveRow(const Byte* above, const Byte* below, Byte* out, int outPixels,
                                Byte threshold) {
    const __m256i cut = _mm256_set1_epi8(char(threshold)), two = _mm256_set1_epi16(2);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= outPixels; i += 8) {
        const Byte *a = above + 8 * i, *b = below + 8 * i;
        const __m256i first = pairSums(_mm256_subs_epu8(load(a), cut), _mm256_subs_epu8(load(b), cut));
        const __m256i second =
            pairSums(_mm256_subs_epu8(load(a + 32), cut), _mm256_subs_epu8(load(b + 32), cut));
        const __m256i means = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(first, two), 2),
                                                  _mm256_srli_epi16(_mm256_add_epi16(second, two), 2));
        // Packed as pixels 0 1 4 5 | 2 3 6 7: the middle quarters trade places.
        store(out + 4 * i, _mm256_and_si256(_mm256_permute4x64_epi64(means, 0xD8), colour));
    }
    plainSteps().halveRow(above + 8 * i, below + 8 * i, out + 4 * i, outPixels - i, threshold);
}

// Thirty-two bytes' weighted sum of five sources; unpacking and packing within the same lanes
// keep the bytes in order.
KAVORYN_GLOW_AVX2 inline __m256i blurFive(const __m256i (&src)[5]) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i low = zero, high = zero;
    for (int k = 0; k < 5; ++k) {
        const __m256i w = _mm256_set1_epi16(short(GlowSteps::kBlurTaps[k]));
        low = _mm256_add_epi16(low, _mm256_mullo_epi16(_mm256_unpacklo_epi8(src[k], zero), w));
        high = _mm256_add_epi16(high, _mm256_mullo_epi16(_mm256_unpackhi_epi8(src[k], zero), w));
    }
    return _mm256_packus_epi16(div255(low), div255(high));
}

KAVORYN_GLOW_AVX2 void blurRow(const Byte* in, Byte* out, int pixels) {
    const int bytes = 4 * pixels;
    int i = 0;
    for (; i < 8 && i < bytes; ++i)
        out[i] = glowmath::blurByte(in, bytes, i);
    for (; i + 32 + 8 <= bytes; i += 32) {
        const __m256i src[5] = {load(in + i - 8), load(in + i - 4), load(in + i), load(in + i + 4),
                                load(in + i + 8)};
        store(out + i, blurFive(src));
    }
    for (; i < bytes; ++i)
        out[i] = glowmath::blurByte(in, bytes, i);
}

KAVORYN_GLOW_AVX2 void blurColumn(const Byte* const rows[5], Byte* out, int bytes) {
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i src[5] = {load(rows[0] + i), load(rows[1] + i), load(rows[2] + i), load(rows[3] + i),
                                load(rows[4] + i)};
        store(out + i, blurFive(src));
    }
    const Byte* const rest[5] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i, rows[4] + i};
    plainSteps().blurColumn(rest, out + i, bytes - i);
}

KAVORYN_GLOW_AVX2 void weighRow(const Byte* in, Byte* out, int bytes, int factor, int doublings) {
    const __m256i zero = _mm256_setzero_si256(), weight = _mm256_set1_epi16(short(factor));
    const __m128i shift = _mm_cvtsi32_si128(doublings);
    int i = 0;
    for (; i + 32 <= bytes; i += 32) {
        const __m256i v = load(in + i);
        const __m256i low =
            _mm256_sll_epi16(div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), weight)), shift);
        const __m256i high =
            _mm256_sll_epi16(div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), weight)), shift);
        store(out + i, _mm256_packus_epi16(low, high));
    }
    plainSteps().weighRow(in + i, out + i, bytes - i, factor, doublings);
}

// Two level pixels (eight output pixels) a step: the columns of pixels i-1 .. i+2 in the four
// 64-bit quarters, spread so each half of a product holds one level pixel's pair.
KAVORYN_GLOW_AVX2 void enlargeAddRow(const Byte* upper, const Byte* lower, int upperEighths,
                                     const Byte* under, Byte* out, int levelPixels) {
    const __m256i upperWeight = _mm256_set1_epi16(short(upperEighths));
    const __m256i lowerWeight = _mm256_set1_epi16(short(8 - upperEighths));
    const __m256i firstLeft = _mm256_setr_epi16(3, 3, 3, 3, 1, 1, 1, 1, 3, 3, 3, 3, 1, 1, 1, 1);
    const __m256i firstRight = _mm256_setr_epi16(5, 5, 5, 5, 7, 7, 7, 7, 5, 5, 5, 5, 7, 7, 7, 7);
    const __m256i secondLeft = _mm256_setr_epi16(7, 7, 7, 7, 5, 5, 5, 5, 7, 7, 7, 7, 5, 5, 5, 5);
    const __m256i secondRight = _mm256_setr_epi16(1, 1, 1, 1, 3, 3, 3, 3, 1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i half = _mm256_set1_epi16(32);
    if (levelPixels > 0)
        glowmath::enlargePixel(upper, lower, upperEighths, under, out, levelPixels, 0);
    int i = 1;
    for (; i + 2 < levelPixels; i += 2) {
        const __m256i n =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + 4 * (i - 1))));
        const __m256i f =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + 4 * (i - 1))));
        const __m256i cols =
            _mm256_add_epi16(_mm256_mullo_epi16(n, upperWeight), _mm256_mullo_epi16(f, lowerWeight));
        const __m256i left = _mm256_permute4x64_epi64(cols, 0x50);   // i-1 i-1 | i   i
        const __m256i middle = _mm256_permute4x64_epi64(cols, 0xA5); // i   i   | i+1 i+1
        const __m256i right = _mm256_permute4x64_epi64(cols, 0xFA);  // i+1 i+1 | i+2 i+2
        const __m256i first =
            _mm256_add_epi16(_mm256_mullo_epi16(left, firstLeft), _mm256_mullo_epi16(middle, firstRight));
        const __m256i second =
            _mm256_add_epi16(_mm256_mullo_epi16(middle, secondLeft), _mm256_mullo_epi16(right, secondRight));
        const __m256i light = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(first, half), 6),
                                                  _mm256_srli_epi16(_mm256_add_epi16(second, half), 6));
        store(out + 16 * i, _mm256_adds_epu8(load(under + 16 * i), light));
    }
    for (; i < levelPixels; ++i)
        glowmath::enlargePixel(upper, lower, upperEighths, under, out, levelPixels, i);
}

} // namespace

extern const GlowSteps kGlowStepsAvx2 = {halveRow, blurRow, blurColumn, weighRow, enlargeAddRow};
#endif

// Avx2Lanes: the eight-lane steps the AVX2 and AVX-512 tiers share: eight pixels blended channel by
// channel, and eight turned columns' targets from the fixed-point tables. Each function carries its
// own target attribute, never a whole file's -mavx2, so nothing of it can be linked into code that
// runs on a processor without AVX2. Included only by the two tiers' files.
#pragma once

#include "render/kernels/Sse2FixedTargets.h"
#include "render/kernels/TargetAttributes.h"
#include "render/kernels/TermPlanes.h"

#include <immintrin.h>

#include <cstdint>

namespace drawkernels::avx2 {

using sse2::FixedRow;
using sse2::FixedSprite;

// Eight screen pixels blended with eight neighbouring source pixels' terms, channel by channel (the
// planes' floats from pixel i on): per lane the same products, sum and truncation as
// blendWithTerms, whose results never exceed 255, so its saturating packs change nothing and
// shifts put the bytes back. Bytes 3 as they were.
[[gnu::always_inline]] KAVORYN_AVX2 inline __m256i blendEight(__m256i screenPixels, const PlaneRow& planes,
                                                              long i) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256 keep = _mm256_loadu_ps(planes.keep + i);
    const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(screenPixels, low));
    const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(screenPixels, 8), low));
    const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(screenPixels, 16), low));
    const __m256i b2 =
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(b, keep), _mm256_loadu_ps(planes.blue + i)));
    const __m256i g2 =
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(g, keep), _mm256_loadu_ps(planes.green + i)));
    const __m256i r2 =
        _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(r, keep), _mm256_loadu_ps(planes.red + i)));
    const __m256i kept = _mm256_and_si256(screenPixels, _mm256_set1_epi32(int(0xFF000000u)));
    return _mm256_or_si256(_mm256_or_si256(b2, _mm256_slli_epi32(g2, 8)),
                           _mm256_or_si256(_mm256_slli_epi32(r2, 16), kept));
}

// fixedSprite's and fixedRow's lanes for eight columns, set once per row.
struct WideLanes {
    __m256i rowSums, across, centre, low, high;
};

[[gnu::always_inline]] KAVORYN_AVX2 inline WideLanes wideLanes(const FixedSprite& s, const FixedRow& row) {
    return {_mm256_broadcastsi128_si256(row.sums), _mm256_broadcastsi128_si256(s.across),
            _mm256_broadcastsi128_si256(s.centre), _mm256_broadcastsi128_si256(s.low),
            _mm256_broadcastsi128_si256(s.high)};
}

// fixedTargets for columns c to c + 7 in one pass. Within each 128-bit half the packs put the
// columns in the order c, c + 1, c + 4, c + 5 | c + 2, c + 3, c + 6, c + 7, put back at the end.
// Inside: row.inside, as a constant, so a row's steps carry no test of it.
template <bool Inside>
[[gnu::always_inline]] KAVORYN_AVX2 inline __m256i
fixedTargetsEight(const FixedSprite& s, const FixedRow& row, const WideLanes& lanes, int c) {
    const __m256i sumsLow = _mm256_add_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.columns + 2 * c)), lanes.rowSums);
    const __m256i sumsHigh = _mm256_add_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.columns + 2 * c + 8)), lanes.rowSums);
    __m256i pairs = _mm256_packs_epi32(_mm256_srai_epi32(sumsLow, sse2::kFixedBits),
                                       _mm256_srai_epi32(sumsHigh, sse2::kFixedBits));
    const __m256i unsure = _mm256_set1_epi32(sse2::kUnsureBits), zero = _mm256_setzero_si256();
    const __m256i near = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(sumsLow, unsure), zero),
                                         _mm256_cmpeq_epi32(_mm256_and_si256(sumsHigh, unsure), zero));
    if (!_mm256_testz_si256(near, near)) {
        static constexpr int kPacked[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        alignas(32) std::int16_t exact[16];
        for (int k = 0; k < 8; ++k)
            sse2::exactOffset(s, row, c + kPacked[k], exact + 2 * k);
        pairs = _mm256_load_si256(reinterpret_cast<const __m256i*>(exact));
    }
    __m256i number = _mm256_add_epi32(lanes.centre, _mm256_madd_epi16(pairs, lanes.across));
    if (!Inside) {
        const __m256i on =
            _mm256_and_si256(_mm256_cmpgt_epi16(pairs, lanes.low), _mm256_cmpgt_epi16(lanes.high, pairs));
        const __m256i all = _mm256_set1_epi32(-1);
        number = _mm256_or_si256(number, _mm256_andnot_si256(_mm256_cmpeq_epi32(on, all), all));
    }
    return _mm256_permutevar8x32_epi32(number, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
}

} // namespace drawkernels::avx2

// Nothing here in a build without SIMD steps: the portable tier stands in for every tier.
#include "render/kernels/TierChoice.h"
#if KAVORYN_DRAW_WIDE
#include "render/kernels/Avx2Tier.h"

#include "render/kernels/Avx2Lanes.h"

#include <immintrin.h>

#include <cstring>

namespace drawkernels::avx2 {

namespace {
using sse2::blendWithTerms;

// Eight columns may land on one pixel only two by two: a row's columns two apart are turned
// (2 cos, 2 sin) from each other, and one of the two is at least sqrt 2 across, so their floors
// differ. Every lane is blended with what the screen held; a lane on its left neighbour's pixel is
// then blended again over that neighbour's result, and the stores go in lane order, so the later
// column's write is the one kept, as one pixel at a time would leave it.
// One step of blendRowFixedWide: columns c to c + 7, of which the first `done` are idle (lanes set
// in idle), storing back what they read ahead of the lanes that blend.
template <bool Inside>
[[gnu::always_inline]] KAVORYN_AVX2 inline void
wideStep(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row, const WideLanes& lanes,
         const float* rowTerms, const PlaneRow& rowPlanes, int c, int done, __m256i idle) {
    const __m256i rightByOne = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
    const __m256i at = fixedTargetsEight<Inside>(sprite, row, lanes, c);
    alignas(32) std::uint32_t t[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(t), at);
    // Off the screen (-1): one by one, in order.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(at)) != 0) {
        for (int k = done; k < 8; ++k)
            if (t[k] != ~0u)
                blendWithTerms(buffer + std::size_t(t[k]) * 4, rowTerms + std::size_t(c + k) * 8);
        return;
    }
    std::uint32_t s[8];
    for (int k = 0; k < 8; ++k)
        std::memcpy(&s[k], buffer + std::size_t(t[k]) * 4, 4);
    const __m256i before = _mm256_setr_epi32(int(s[0]), int(s[1]), int(s[2]), int(s[3]), int(s[4]), int(s[5]),
                                             int(s[6]), int(s[7]));
    __m256i result = _mm256_blendv_epi8(blendEight(before, rowPlanes, c), before, idle);
    // Lane k + 1 on lane k's pixel: its left neighbour's lanes moved up by one. An idle lane's
    // result is what its pixel held, so the lane after it needs no second blend.
    const __m256i left = _mm256_permutevar8x32_epi32(at, rightByOne);
    const __m256i shared = _mm256_andnot_si256(
        _mm256_or_si256(idle, _mm256_setr_epi32(-1, 0, 0, 0, 0, 0, 0, 0)), _mm256_cmpeq_epi32(at, left));
    if (!_mm256_testz_si256(shared, shared)) {
        const __m256i underneath = _mm256_permutevar8x32_epi32(result, rightByOne);
        const __m256i again = blendEight(_mm256_blendv_epi8(before, underneath, shared), rowPlanes, c);
        result = _mm256_blendv_epi8(result, again, shared);
    }
    const __m128i low = _mm256_castsi256_si128(result), high = _mm256_extracti128_si256(result, 1);
    const auto put = [buffer](std::uint32_t target, int pixel) {
        std::memcpy(buffer + std::size_t(target) * 4, &pixel, 4);
    };
    put(t[0], _mm_cvtsi128_si32(low));
    put(t[1], _mm_extract_epi32(low, 1));
    put(t[2], _mm_extract_epi32(low, 2));
    put(t[3], _mm_extract_epi32(low, 3));
    put(t[4], _mm_cvtsi128_si32(high));
    put(t[5], _mm_extract_epi32(high, 1));
    put(t[6], _mm_extract_epi32(high, 2));
    put(t[7], _mm_extract_epi32(high, 3));
}

template <bool Inside>
KAVORYN_AVX2 inline void wideRow(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row,
                                 int from, int to, const float* rowTerms, const PlaneRow& rowPlanes) {
    const WideLanes lanes = wideLanes(sprite, row);
    int c = from;
    for (; c + 8 <= to; c += 8)
        wideStep<Inside>(buffer, sprite, row, lanes, rowTerms, rowPlanes, c, 0, _mm256_setzero_si256());
    // A short last step is taken as the row's last eight columns, the first of which were blended
    // by the step before: those lanes are idle (so on a shared pixel the later column's write is
    // still the one kept).
    if (c < to) {
        const int done = c + 8 - to;
        wideStep<Inside>(
            buffer, sprite, row, lanes, rowTerms, rowPlanes, to - 8, done,
            _mm256_cmpgt_epi32(_mm256_set1_epi32(done), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }
}
} // namespace

KAVORYN_AVX2 int blendRunWide(std::uint8_t* target, const TermPlanes& planes, long first, int count) {
    const PlaneRow run = planeRow(planes, first);
    int done = 0;
    for (; done + 8 <= count; done += 8, target += 32) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), blendEight(before, run, done));
    }
    return done;
}

KAVORYN_AVX2 void blendRowFixedWide(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row,
                                    int from, int to, const float* rowTerms, const TermPlanes& planes,
                                    long rowStart) {
    if (to - from < 8) {
        // The SSE2 code runs slowly while the upper halves are dirty, and GCC 12 leaves them so
        // before a tail call.
        _mm256_zeroupper();
        sse2::blendRowFixed(buffer, sprite, row, from, to, rowTerms);
        return;
    }
    if (row.inside)
        wideRow<true>(buffer, sprite, row, from, to, rowTerms, planeRow(planes, rowStart));
    else
        wideRow<false>(buffer, sprite, row, from, to, rowTerms, planeRow(planes, rowStart));
}

} // namespace drawkernels::avx2
#endif // KAVORYN_DRAW_WIDE

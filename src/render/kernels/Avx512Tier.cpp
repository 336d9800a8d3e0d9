// Nothing here in a build without SIMD steps: the portable tier stands in for every tier.
#include "render/kernels/TierChoice.h"
#if KAVORYN_DRAW_WIDE
#include "render/kernels/Avx512Tier.h"

#include "render/kernels/Avx2Lanes.h"

#include <immintrin.h>

namespace drawkernels::avx512 {

using avx2::blendEight;
using avx2::fixedTargetsEight;
using avx2::wideLanes;
using avx2::WideLanes;
using sse2::FixedRow;
using sse2::FixedSprite;

// blendRowFixedWide for processors with AVX-512 (F and VL): the same lanes and arithmetic, but the
// eight screen pixels are read by one masked gather and written by one masked scatter, where the
// AVX2 steps move them one by one through general registers (most of their instructions). A
// scatter's writes to one pixel go in lane order, so where a column shares its left neighbour's
// pixel the later column's write is still the one kept. Lanes off the screen or past the row are
// masked out, so rows over the screen's or a band's edge, short rows and a row's last few columns
// need no one-by-one way. Registers stay 256 bits wide: no 512-bit work, which some processors
// meet with a lower clock.

namespace {
// One step: columns c to c + 7, those not in `active` left alone.
template <bool Inside>
[[gnu::always_inline]] KAVORYN_AVX512 inline void
scatterStep(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row, const WideLanes& lanes,
            const PlaneRow& rowPlanes, int c, __mmask8 active) {
    const __m256i at = fixedTargetsEight<Inside>(sprite, row, lanes, c);
    if (!Inside)
        active = __mmask8(active & _mm256_cmpneq_epi32_mask(at, _mm256_set1_epi32(-1)));
    const __m256i before = _mm256_mmask_i32gather_epi32(_mm256_setzero_si256(), active, at, buffer, 4);
    __m256i result = blendEight(before, rowPlanes, c);
    // Lane k + 1 on lane k's pixel, both active: blended again over its neighbour's result.
    const __m256i rightByOne = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
    const __mmask8 shared = _mm256_mask_cmpeq_epi32_mask(__mmask8(active & (active << 1)), at,
                                                         _mm256_permutevar8x32_epi32(at, rightByOne));
    if (shared != 0) {
        const __m256i underneath = _mm256_permutevar8x32_epi32(result, rightByOne);
        const __m256i again = blendEight(_mm256_mask_blend_epi32(shared, before, underneath), rowPlanes, c);
        result = _mm256_mask_blend_epi32(shared, result, again);
    }
    _mm256_mask_i32scatter_epi32(buffer, active, at, result, 4);
}

template <bool Inside>
[[gnu::always_inline]] KAVORYN_AVX512 inline void scatterRow(std::uint8_t* buffer, const FixedSprite& sprite,
                                                             const FixedRow& row, int from, int to,
                                                             const PlaneRow& rowPlanes) {
    const WideLanes lanes = wideLanes(sprite, row);
    int c = from;
    for (; c + 8 <= to; c += 8)
        scatterStep<Inside>(buffer, sprite, row, lanes, rowPlanes, c, 0xFF);
    // The last few columns in one step, its lanes past the row masked out: their reads stay inside
    // the tables (eight columns past the box) and the planes (eight floats past the image).
    if (c < to)
        scatterStep<Inside>(buffer, sprite, row, lanes, rowPlanes, c, __mmask8((1u << (to - c)) - 1));
}
} // namespace

KAVORYN_AVX512 void blendRowFixedScatter(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row,
                                         int from, int to, const TermPlanes& planes, long rowStart) {
    if (row.inside)
        scatterRow<true>(buffer, sprite, row, from, to, planeRow(planes, rowStart));
    else
        scatterRow<false>(buffer, sprite, row, from, to, planeRow(planes, rowStart));
}

} // namespace drawkernels::avx512
#endif // KAVORYN_DRAW_WIDE

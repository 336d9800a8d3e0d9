// BlendDispatch: the one place a sprite blend meets its instruction-set tier. The build decides
// whether SIMD steps exist at all (TierChoice's KAVORYN_DRAW_SIMD); TierChoice::active() picks among
// SSE2, AVX2 and AVX-512 once per sprite call. The row kernels call only these steps, so no other
// file of the renderer tests for an instruction set. Every way gives the same bytes.
#pragma once

#include "render/kernels/PortableBlends.h"
#include "render/kernels/TermPlanes.h"
#include "render/kernels/TierChoice.h"
#include "render/kernels/TurnedPlace.h"

#if KAVORYN_DRAW_SIMD
#include "render/kernels/Sse2Blends.h"
#include "render/kernels/Sse2FixedTargets.h"
#endif
#if KAVORYN_DRAW_WIDE
#include "render/kernels/Avx2Tier.h"
#include "render/kernels/Avx512Tier.h"
#endif

#include <algorithm>
#include <cstdint>

namespace drawkernels {

// Whether a recorded frame works out each sprite image's blend terms: only the SIMD tiers read them.
constexpr bool kBlendsWithTerms = KAVORYN_DRAW_SIMD;

// One image pixel over one screen pixel, with no terms at hand.
inline void blendOver(std::uint8_t* target, const std::uint8_t* bgra) {
#if KAVORYN_DRAW_SIMD
    sse2::blendOver(target, bgra);
#else
    portable::blendOver(target, bgra);
#endif
}

// Image pixel p (number `index` of its image, alpha not 0) over target: through the image's
// terms when the frame has them, else as blendOver.
inline void blendSourcePixel(std::uint8_t* target, const std::uint8_t* p, const float* terms, long index) {
#if KAVORYN_DRAW_SIMD
    if (terms) {
        sse2::blendWithTerms(target, terms + index * 8);
        return;
    }
#else
    (void)terms, (void)index;
#endif
    blendOver(target, p);
}

// FrameTables' pixel by pixel terms, 16-byte aligned.
inline void fillPixelTerms(const std::uint8_t* pixels, long available, float* terms) {
#if KAVORYN_DRAW_SIMD
    sse2::fillPixelTerms(pixels, available, terms);
#else
    portable::fillPixelTerms(pixels, available, terms);
#endif
}

// ---- unturned sprites

// What every row of one unturned sprite call blends with.
struct UnturnedTier {
    bool wide = false; // AVX2 or wider, with terms
    TermPlanes planes{};
};

inline UnturnedTier unturnedTier(const float* terms) {
    UnturnedTier tier;
#if KAVORYN_DRAW_WIDE
    tier.wide = TierChoice::active() >= BlendTier::Avx2 && terms;
    if (tier.wide)
        tier.planes = planesOf(terms);
#else
    (void)terms;
#endif
    return tier;
}

// Columns [c, columns) of an unturned row, from screen pixel target on: blends as many as the tier
// takes a group at a time (see-through ones are written back unchanged) and returns the first
// column it left for blendSourcePixel, one by one.
inline long blendUnturnedGroups(const UnturnedTier& tier, std::uint8_t* target, const float* terms,
                                long rowStart, long c, long columns) {
#if KAVORYN_DRAW_SIMD
#if KAVORYN_DRAW_WIDE
    if (tier.wide) {
        const int done = avx2::blendRunWide(target, tier.planes, rowStart + c, int(columns - c));
        c += done;
        target += std::size_t(done) * 4;
    }
#else
    (void)tier;
#endif
    if (terms)
        for (; c + 4 <= columns; c += 4, target += 16) {
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target),
                             sse2::blendFour(before, terms + (rowStart + c) * 8));
        }
#else
    (void)tier, (void)target, (void)terms, (void)rowStart, (void)columns;
#endif
    return c;
}

// ---- turned sprites

// What every row of one turned sprite call shares: in fixed point when the box is small enough.
struct TurnedTier {
#if KAVORYN_DRAW_SIMD
    bool fixed;
    BlendTier steps;
    TermPlanes planes;
    sse2::FixedSprite place;
#endif
};

// cosineDx and sineDx hold `stride` columns (w and the zeros past them); fixedTable has room for
// 2 x stride ints and becomes the fixed-point table when the box allows one.
inline TurnedTier turnedTier(const float* terms, int w, int h, std::size_t stride, const double* cosineDx,
                             const double* sineDx, int* fixedTable, const RowPlace& at) {
#if KAVORYN_DRAW_SIMD
    TurnedTier tier;
    tier.fixed = (long long)(w / 2) + h / 2 < sse2::kFixedReach && at.width < 32768;
    if (tier.fixed) {
        sse2::fixedColumns(cosineDx, sineDx, w, fixedTable);
        std::fill(fixedTable + 2 * w, fixedTable + 2 * stride, 0);
    }
    tier.steps = terms ? TierChoice::active() : BlendTier::Sse2;
    tier.planes = tier.steps >= BlendTier::Avx2 ? planesOf(terms) : TermPlanes{};
    tier.place = sse2::fixedSprite(fixedTable, cosineDx, sineDx, at);
    return tier;
#else
    (void)terms, (void)w, (void)h, (void)stride, (void)cosineDx, (void)sineDx, (void)fixedTable, (void)at;
    return {};
#endif
}

// One source row's place: its products with dy, and whether every column of [from, to) lands on
// the screen and in the rows.
struct TurnedRow {
    double sineDy, cosineDy;
    bool inside;
    int from, to;
};

// Blends the row at once where the tier has one pass for targets and blends (fixed point with
// terms); false where the row is left to turnedRowTargets and the steps after it.
inline bool blendTurnedRowAtOnce(const TurnedTier& tier, std::uint8_t* buffer, const float* terms,
                                 long rowStart, const TurnedRow& row) {
#if KAVORYN_DRAW_SIMD
    if (!tier.fixed || !terms)
        return false;
    const sse2::FixedRow place = sse2::fixedRow(row.sineDy, row.cosineDy, row.inside);
    const float* const rowTerms = terms + rowStart * 8;
#if KAVORYN_DRAW_WIDE
    if (tier.steps == BlendTier::Avx512)
        avx512::blendRowFixedScatter(buffer, tier.place, place, row.from, row.to, tier.planes, rowStart);
    else if (tier.steps == BlendTier::Avx2)
        avx2::blendRowFixedWide(buffer, tier.place, place, row.from, row.to, rowTerms, tier.planes, rowStart);
    else
#endif
        sse2::blendRowFixed(buffer, tier.place, place, row.from, row.to, rowTerms);
    return true;
#else
    (void)tier, (void)buffer, (void)terms, (void)rowStart, (void)row;
    return false;
#endif
}

// The screen pixel each column of [row.from, row.to) lands on (portable::rowTargets' numbers).
inline void turnedRowTargets(const TurnedTier& tier, const double* cosineDx, const double* sineDx,
                             const TurnedRow& row, const RowPlace& at, int* targets) {
    int c = row.from;
#if KAVORYN_DRAW_SIMD
    if (tier.fixed) {
        sse2::rowTargetsFixed(tier.place, sse2::fixedRow(row.sineDy, row.cosineDy, row.inside), row.from,
                              row.to, targets);
        return;
    }
    c = sse2::rowTargetPairs(cosineDx, sineDx, row.sineDy, row.cosineDy, c, row.to, at, targets);
#else
    (void)tier;
#endif
    portable::rowTargets(cosineDx, sineDx, row.sineDy, row.cosineDy, c, row.to, at, targets);
}

// Blends the row's columns from `from` on a group at a time where the tier can; returns the first
// column it left for blendSourcePixel, one by one.
inline int blendTurnedGroups(std::uint8_t* buffer, const int* targets, const float* terms, long rowStart,
                             int from, int to) {
#if KAVORYN_DRAW_SIMD
    if (terms)
        return sse2::blendFourAtATime(buffer, targets, terms + rowStart * 8, from, to);
#else
    (void)buffer, (void)targets, (void)terms, (void)rowStart, (void)to;
#endif
    return from;
}

} // namespace drawkernels

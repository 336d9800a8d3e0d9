// Sse2FixedTargets: the SSE2 tier's turned rows in fixed point: where four columns land, worked
// out with integer adds and a shift instead of the doubles' floor, and blended in the same pass.
// The tables are made once per sprite call, the row sums once per row. Compiled only with SIMD
// steps (TierChoice); the AVX2 and AVX-512 tiers widen the same lanes.
#pragma once

#include "render/kernels/Sse2Blends.h"
#include "render/kernels/TurnedPlace.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace drawkernels::sse2 {

// rowTargets in fixed point, for boxes of reach below kFixedReach: per column cos dx and sin dx,
// per row -sin dy and cos dy with the half, each the formula's own double times 2^kFixedBits
// rounded to an integer, so a target is one integer add and a shift, four columns a step.
//
// Why the shift floors as the doubles do: each table value is within 1 LSB of its double's real
// value whatever the rounding mode, so the integer sum is within 2 LSB of the real value of
// cos dx - sin dy + 0.5 (or sin dx + cos dy + 0.5) times 2^kFixedBits. The formula's double
// fl(fl(cos dx - sin dy) + 0.5) is off that real value by two roundings of under an ulp of
// 2^11 each, 2^-41 pixels, a tiny part of one LSB. So wherever the sum's fraction lies at least
// kFixedBias LSB from a whole number, both floors give the same whole number. The few lanes
// nearer one (about 1 in 2^17 at a random angle; a column or a row of every box at angles whose
// cosine or sine is nearly a half) are worked out with the doubles instead. The sums carry the
// bias, so "near" is one mask test and the shift is unchanged wherever the fraction is sure.
constexpr int kFixedBits = 20;
constexpr int kFixedBias = 4;
constexpr int kUnsureBits = ((1 << kFixedBits) - 1) & ~(2 * kFixedBias - 1); // all clear: near a whole number
// Boxes with w / 2 + h / 2 below this keep every sum inside int32 and every offset from the
// centre inside int16 (for the multiply-add that makes the pixel number).
constexpr long long kFixedReach = (1LL << (31 - kFixedBits)) - 16;

// _mm_cvtpd_epi32 and _mm_cvtsd_si32 (to nearest, ties to even) for table values, which lie well
// inside int32. emscripten's header calls lrint for each lane; WebAssembly's nearest and
// saturating truncation round every such value the same way in two instructions.
inline __m128i roundPair(__m128d v) {
#ifdef __wasm_simd128__
    return (__m128i)wasm_i32x4_trunc_sat_f64x2_zero(wasm_f64x2_nearest((v128_t)v));
#else
    return _mm_cvtpd_epi32(v);
#endif
}

inline int roundOne(double v) {
#ifdef __wasm_simd128__
    return int(__builtin_rint(v));
#else
    return _mm_cvtsd_si32(_mm_set_sd(v));
#endif
}

// The per-column table, from the per-column doubles: cos dx then sin dx for each column, so a
// step's two loads hold four columns' (x, y) pairs, the order the multiply-add takes them in.
inline void fixedColumns(const double* cosineDx, const double* sineDx, int count, int* fixed) {
    const __m128d scale = _mm_set1_pd(double(1 << kFixedBits));
    int c = 0;
    for (; c + 2 <= count; c += 2) {
        const __m128i x = roundPair(_mm_mul_pd(_mm_loadu_pd(cosineDx + c), scale));
        const __m128i y = roundPair(_mm_mul_pd(_mm_loadu_pd(sineDx + c), scale));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(fixed + 2 * c), _mm_unpacklo_epi32(x, y));
    }
    for (; c < count; ++c) {
        fixed[2 * c] = roundOne(cosineDx[c] * double(1 << kFixedBits));
        fixed[2 * c + 1] = roundOne(sineDx[c] * double(1 << kFixedBits));
    }
}

// One turned sprite's fixed-point table and the lane constants every row of the call shares.
struct FixedSprite {
    const int* columns;          // fixedColumns'
    const double* exactCosineDx; // the doubles, for lanes near a whole number
    const double* exactSineDx;
    __m128i across; // (1, width) as 16-bit pairs: x + y width in one multiply-add
    __m128i centre; // cx + cy width; wraps like the lanes, right wherever the target is on the screen
    __m128i low,
        high; // on the screen and in the rows: (x, y) from the centre above low, below high, pair by pair
};

// Bounds as 16-bit lanes: offsets lie within 2^11 of the centre, so a clamped bound tests the same.
inline int clampTo16(long long v) {
    return int(std::min<long long>(std::max<long long>(v, -32768), 32767));
}

inline FixedSprite fixedSprite(const int* columns, const double* exactCosineDx, const double* exactSineDx,
                               const RowPlace& at) {
    const auto pair = [](long long x, long long y) {
        return _mm_set1_epi32(int((unsigned(clampTo16(x)) & 0xFFFFu) | unsigned(clampTo16(y)) << 16));
    };
    return {columns,
            exactCosineDx,
            exactSineDx,
            _mm_set1_epi32(int(unsigned(at.width) << 16 | 1u)),
            _mm_set1_epi32(int(unsigned(at.cx) + unsigned(at.cy) * unsigned(at.width))),
            pair(-(long long)at.cx - 1, (long long)at.top - at.cy - 1),
            pair((long long)at.width - at.cx, (long long)at.bottom - at.cy)};
}

// One source row: -sin dy and cos dy in fixed point with the half and the bias, side by side as
// the table's pairs are.
struct FixedRow {
    __m128i sums;
    double sineDy, cosineDy;
    bool inside; // every column of the run at hand lands on the screen and in the rows
};

inline FixedRow fixedRow(double sineDy, double cosineDy, bool inside) {
    const double scale = double(1 << kFixedBits);
    const int halfAndBias = (1 << (kFixedBits - 1)) + kFixedBias;
    const int x = roundOne(-sineDy * scale) + halfAndBias;
    const int y = roundOne(cosineDy * scale) + halfAndBias;
    return {_mm_setr_epi32(x, y, x, y), sineDy, cosineDy, inside};
}

// Column `column`'s target as (x, y) from the centre, worked out with the doubles: for a lane whose
// fixed-point sum lies too near a pixel edge to trust.
inline void exactOffset(const FixedSprite& s, const FixedRow& row, int column, std::int16_t* pair) {
    pair[0] = std::int16_t(floorToInt(s.exactCosineDx[column] - row.sineDy + 0.5));
    pair[1] = std::int16_t(floorToInt(s.exactSineDx[column] + row.cosineDy + 0.5));
}

// The pixel numbers of columns c to c + 3 (-1: off the screen or outside the rows), as rowTargets
// gives them.
[[gnu::always_inline]] inline __m128i fixedTargets(const FixedSprite& s, const FixedRow& row, int c) {
    const __m128i sumsLow =
        _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.columns + 2 * c)), row.sums);
    const __m128i sumsHigh =
        _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.columns + 2 * c + 4)), row.sums);
    // (x, y) of the four columns as 16-bit pairs; no offset comes near the saturation.
    __m128i pairs =
        _mm_packs_epi32(_mm_srai_epi32(sumsLow, kFixedBits), _mm_srai_epi32(sumsHigh, kFixedBits));
    const __m128i unsure = _mm_set1_epi32(kUnsureBits), zero = _mm_setzero_si128();
    const __m128i near = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(sumsLow, unsure), zero),
                                      _mm_cmpeq_epi32(_mm_and_si128(sumsHigh, unsure), zero));
    if (_mm_movemask_epi8(near) != 0) {
        alignas(16) std::int16_t exact[8];
        for (int k = 0; k < 4; ++k)
            exactOffset(s, row, c + k, exact + 2 * k);
        pairs = _mm_load_si128(reinterpret_cast<const __m128i*>(exact));
    }
    const __m128i number = _mm_add_epi32(s.centre, _mm_madd_epi16(pairs, s.across));
    if (row.inside)
        return number;
    const __m128i on = _mm_and_si128(_mm_cmpgt_epi16(pairs, s.low), _mm_cmplt_epi16(pairs, s.high));
    return _mm_or_si128(number,
                        _mm_andnot_si128(_mm_cmpeq_epi32(on, _mm_set1_epi32(-1)), _mm_set1_epi32(-1)));
}

// rowTargets from the fixed tables, four columns a step from `from` up to `to` rounded up to a
// whole step: the caller's tables and targets reach that far (what lies past `to` is unused).
inline void rowTargetsFixed(const FixedSprite& sprite, const FixedRow& row, int from, int to, int* targets) {
    for (int c = from; c < to; c += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(targets + c), fixedTargets(sprite, row, c));
}

// rowTargetsFixed and blendFourAtATime in one pass, the targets kept in a register: columns
// [from, to) of one row blended, four a step (see-through ones leave their pixel as it was), the
// last short step one by one. (Running that step on over the row's see-through end, where the
// box lands wholly inside, measured a little worse: more steps then hold two pixels on one target.)
inline void blendRowFixed(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row, int from,
                          int to, const float* rowTerms) {
    for (int c = from; c < to; c += 4) {
        const __m128i at = fixedTargets(sprite, row, c);
        // Unsigned: where they are used below none is -1, so the addresses need no sign extension.
        alignas(16) std::uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(t), at);
        // Off the screen (-1), two landing on one pixel, or a short last step: one by one, in order.
        if (c + 4 > to || !fourApartOnScreen(at)) {
            const int lanes = std::min(4, to - c);
            for (int k = 0; k < lanes; ++k)
                if (t[k] != ~0u)
                    blendWithTerms(buffer + std::size_t(t[k]) * 4, rowTerms + std::size_t(c + k) * 8);
            continue;
        }
        blendFourAt(buffer, t, rowTerms + std::size_t(c) * 8);
    }
}

} // namespace drawkernels::sse2

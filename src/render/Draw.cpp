#include "render/Draw.h"

#include "modes/GameState.h"
#include "render/DrawCommand.h"
#include "render/DrawWorkers.h"
#include "objects/Player.h"
#include "platform/kit/Kit.h"
#include "render/Asset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <immintrin.h>
#endif

namespace {
constexpr int kFramePixels = 16; // a cut frame is a 4 x 4 block

// a = alpha / 255 as a 32-bit float, and 1 - a, for every alpha: the same values the blend
// would compute pixel by pixel, looked up instead.
struct AlphaTable {
    float a[256];
    float inverse[256];
    AlphaTable() {
        for (int i = 0; i < 256; ++i) {
            a[i] = i / 255.0f;
            inverse[i] = 1.0f - a[i];
        }
    }
};
const AlphaTable kAlpha;

// Screen x (1 - a) + image x a for blue, green and red in 32-bit floats, truncated; byte 3 of
// the screen stays. The one blend of blitAlpha and drawSprite, so both round the same way.
inline void blendOver(std::uint8_t* target, const std::uint8_t* bgra) {
    const float a = kAlpha.a[bgra[3]], keep = kAlpha.inverse[bgra[3]];
#ifdef __SSE2__
    // The three channels side by side in one register: the same single-precision products, sum
    // and truncation per lane as the plain loop below. A result never exceeds 255 (it is at most
    // 255 x (keep + a), a hair above 255 at worst), so the saturating packs change nothing.
    const __m128i zero = _mm_setzero_si128();
    std::uint32_t screenPixel, imagePixel;
    std::memcpy(&screenPixel, target, 4);
    std::memcpy(&imagePixel, bgra, 4);
    const auto lanes = [&](std::uint32_t pixel) {
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel));
        return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    };
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(lanes(screenPixel), _mm_set1_ps(keep)),
                                    _mm_mul_ps(lanes(imagePixel), _mm_set1_ps(a)));
    const __m128i whole = _mm_cvttps_epi32(mixed);
    const std::uint32_t blended = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero)));
    const std::uint32_t result = (blended & 0x00FFFFFFu) | (screenPixel & 0xFF000000u);
    std::memcpy(target, &result, 4);
#else
    for (int channel = 0; channel < 3; ++channel)
        target[channel] = static_cast<std::uint8_t>(static_cast<int>(target[channel] * keep + bgra[channel] * a));
#endif
}

// centre + floor(offset + 0.5) as a screen coordinate, or false where there is none: a NaN
// offset (a NaN or infinite angle) or one beyond the int range lands on no pixel, and the cast
// of such a value to int would be undefined.
inline bool landing(int centre, double offset, int& at) {
    const double whole = std::floor(offset + 0.5);
    if (!(whole >= -2147483648.0 && whole < 2147483648.0)) return false;
    const long long sum = (long long)centre + static_cast<long long>(whole);
    if (sum < INT_MIN || sum > INT_MAX) return false;
    at = static_cast<int>(sum);
    return true;
}

#ifdef __SSE2__
// blendOver with the image's side taken beforehand: terms holds image x a for blue, green, red
// and 0, then 1 - a four times (Draw::blendTermsOf), 16-byte aligned. The same products, sum and
// truncation.
inline void blendWithTerms(std::uint8_t* target, const float* terms) {
    const __m128i zero = _mm_setzero_si128();
    std::uint32_t screenPixel;
    std::memcpy(&screenPixel, target, 4);
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(screenPixel));
    const __m128 screenLanes = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(screenLanes, _mm_load_ps(terms + 4)), _mm_load_ps(terms));
    const __m128i whole = _mm_cvttps_epi32(mixed);
    const std::uint32_t blended = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero)));
    const std::uint32_t result = (blended & 0x00FFFFFFu) | (screenPixel & 0xFF000000u);
    std::memcpy(target, &result, 4);
}
#endif

// The same terms by channel (Draw::blendTermsOf keeps them after the pixel by pixel ones): image
// x a for blue, for green, for red, then 1 - a, each a run of one float per source pixel.
struct TermPlanes {
    const float* blue;
    long stride; // floats from one channel's run to the next
};
// Floats kept after the planes, so eight lanes from any pixel of the last run stay in the array.
constexpr std::size_t kPlanesPast = 8;
inline TermPlanes planesOf(const float* terms) {
    long available;
    std::memcpy(&available, terms - 4, sizeof available);
    return {terms + std::size_t(available) * 8, available};
}

#ifdef __SSE2__
// Four screen pixels (B,G,R,A each) blended with four pixels' terms, lane by lane as
// blendWithTerms does; bytes 3 as they were.
inline __m128i blendFour(__m128i screenPixels, const float* t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i low = _mm_unpacklo_epi8(screenPixels, zero), high = _mm_unpackhi_epi8(screenPixels, zero);
    const auto mix = [&](__m128i words, int k) {
        const __m128 lanes = _mm_cvtepi32_ps(words);
        return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(lanes, _mm_load_ps(t + k * 8 + 4)), _mm_load_ps(t + k * 8)));
    };
    const __m128i w0 = mix(_mm_unpacklo_epi16(low, zero), 0), w1 = mix(_mm_unpackhi_epi16(low, zero), 1);
    const __m128i w2 = mix(_mm_unpacklo_epi16(high, zero), 2), w3 = mix(_mm_unpackhi_epi16(high, zero), 3);
    const __m128i blended = _mm_packus_epi16(_mm_packs_epi32(w0, w1), _mm_packs_epi32(w2, w3));
    return _mm_or_si128(_mm_and_si128(blended, colour), _mm_andnot_si128(colour, screenPixels));
}

// True where four target numbers are all on the screen (none is -1) and no two are one pixel.
inline bool fourApartOnScreen(__m128i at) {
    const __m128i shared = _mm_or_si128(_mm_cmpeq_epi32(at, _mm_shuffle_epi32(at, _MM_SHUFFLE(0, 3, 2, 1))),
                                        _mm_cmpeq_epi32(at, _mm_shuffle_epi32(at, _MM_SHUFFLE(1, 0, 3, 2))));
    return (_mm_movemask_ps(_mm_castsi128_ps(at)) | _mm_movemask_epi8(shared)) == 0;
}

// The screen pixels numbered at[0..3], four apart, read, blended by blendFour with the four pixels'
// terms and written back.
inline void blendFourAt(std::uint8_t* buffer, const std::uint32_t* at, const float* terms) {
    std::uint8_t* const p0 = buffer + std::size_t(at[0]) * 4;
    std::uint8_t* const p1 = buffer + std::size_t(at[1]) * 4;
    std::uint8_t* const p2 = buffer + std::size_t(at[2]) * 4;
    std::uint8_t* const p3 = buffer + std::size_t(at[3]) * 4;
    std::uint32_t s0, s1, s2, s3;
    std::memcpy(&s0, p0, 4);
    std::memcpy(&s1, p1, 4);
    std::memcpy(&s2, p2, 4);
    std::memcpy(&s3, p3, 4);
    const __m128i result = blendFour(_mm_setr_epi32(int(s0), int(s1), int(s2), int(s3)), terms);
    const std::uint32_t r0 = std::uint32_t(_mm_cvtsi128_si32(result));
    const std::uint32_t r1 = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(result, _MM_SHUFFLE(1, 1, 1, 1))));
    const std::uint32_t r2 = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(result, _MM_SHUFFLE(2, 2, 2, 2))));
    const std::uint32_t r3 = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(result, _MM_SHUFFLE(3, 3, 3, 3))));
    std::memcpy(p0, &r0, 4);
    std::memcpy(p1, &r1, 4);
    std::memcpy(p2, &r2, 4);
    std::memcpy(p3, &r3, 4);
}

// The pixels of one turned sprite row from column `from` on, four at a time where the four land on
// the screen at four different pixels, else one by one; returns the first column it left undone
// (fewer than four remain). Each lane is blendWithTerms: the same products, sums and truncations.
// A see-through pixel is blended too, which writes back the bytes it read (x 1.0f + 0.0f,
// truncated), and the four pixels of a group never share a target, so the screen ends as one
// pixel at a time would leave it.
inline int blendFourAtATime(std::uint8_t* buffer, const int* targets, const float* rowTerms, int from, int to) {
    int c = from;
    for (; c + 4 <= to; c += 4) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(targets + c));
        // Off the screen (-1) or two landing on one pixel: one by one, in order.
        if (!fourApartOnScreen(at)) {
            for (int k = c; k < c + 4; ++k)
                if (targets[k] >= 0) blendWithTerms(buffer + std::size_t(targets[k]) * 4, rowTerms + std::size_t(k) * 8);
            continue;
        }
        alignas(16) std::uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(t), at);
        blendFourAt(buffer, t, rowTerms + std::size_t(c) * 8);
    }
    return c;
}
#endif

// std::floor then the cast to int, without the library call: truncation, one less for negative
// non-whole values. Exact for any v whose magnitude is well inside the int range (callers make
// sure of that); NaN never reaches it.
inline int floorToInt(double v) {
    const int truncated = static_cast<int>(v);
    return truncated - (static_cast<double>(truncated) > v ? 1 : 0);
}

// Where a turned sprite's row may land: its centre, and the screen columns and the rows it may write.
struct RowPlace {
    int cx, cy;
    bool inside; // every target is known to be on the screen and in the rows
    int top, bottom, width;
};

// For each column c in [from, to) of one source row, the number of the screen pixel it lands on
// (x + y width), or -1 when that is off the screen or outside the rows: centre plus
// floor(cos dx - sin dy + 0.5), floor(sin dx + cos dy + 0.5), the same doubles and the same floor
// as the per-pixel formula, two columns at a time where SSE2 is there.
void rowTargets(const double* cosineDx, const double* sineDx, double sineDy, double cosineDy, int from, int to,
                const RowPlace& at, int* targets) {
    int c = from;
#ifdef __SSE2__
    const __m128d half = _mm_set1_pd(0.5), one = _mm_set1_pd(1.0), zero = _mm_setzero_pd();
    const __m128d rowSine = _mm_set1_pd(sineDy), rowCosine = _mm_set1_pd(cosineDy);
    const __m128d cx = _mm_set1_pd(at.cx), cy = _mm_set1_pd(at.cy), width = _mm_set1_pd(at.width);
    const __m128d top = _mm_set1_pd(at.top), bottom = _mm_set1_pd(at.bottom);
    // Truncation, one less where that rounded up: floorToInt's steps, lane by lane.
    const auto floorOf = [&](__m128d v) {
        const __m128d truncated = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
        return _mm_sub_pd(truncated, _mm_and_pd(_mm_cmpgt_pd(truncated, v), one));
    };
    const auto columnsAndRows = [&](int column, __m128d& x, __m128d& y) {
        x = _mm_add_pd(cx, floorOf(_mm_add_pd(_mm_sub_pd(_mm_loadu_pd(cosineDx + column), rowSine), half)));
        y = _mm_add_pd(cy, floorOf(_mm_add_pd(_mm_add_pd(_mm_loadu_pd(sineDx + column), rowCosine), half)));
    };
    // Whole numbers far below 2^53: the product and sum are exact.
    const auto numbers = [&](__m128d x, __m128d y) { return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(y, width), x)); };
    __m128d x, y;
    // Two loops rather than one test per step: most rows lie wholly inside.
    if (at.inside) {
        for (; c + 4 <= to; c += 4) {
            columnsAndRows(c, x, y);
            const __m128i first = numbers(x, y);
            columnsAndRows(c + 2, x, y);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(targets + c), _mm_unpacklo_epi64(first, numbers(x, y)));
        }
        for (; c + 2 <= to; c += 2) {
            columnsAndRows(c, x, y);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(targets + c), numbers(x, y));
        }
    } else {
        for (; c + 2 <= to; c += 2) {
            columnsAndRows(c, x, y);
            const __m128d on = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(x, zero), _mm_cmplt_pd(x, width)),
                                          _mm_and_pd(_mm_cmpge_pd(y, top), _mm_cmplt_pd(y, bottom)));
            const __m128i onLanes = _mm_shuffle_epi32(_mm_castpd_si128(on), _MM_SHUFFLE(3, 3, 2, 0));
            const __m128i number = numbers(x, y);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(targets + c),
                             _mm_or_si128(_mm_and_si128(onLanes, number), _mm_andnot_si128(onLanes, _mm_set1_epi32(-1))));
        }
    }
#endif
    for (; c < to; ++c) {
        const int tx = at.cx + floorToInt(cosineDx[c] - sineDy + 0.5);
        const int ty = at.cy + floorToInt(sineDx[c] + cosineDy + 0.5);
        const bool off = !at.inside && (tx < 0 || tx >= at.width || ty < at.top || ty >= at.bottom);
        targets[c] = off ? -1 : tx + ty * at.width;
    }
}

#ifdef __SSE2__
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

// The per-column table, from the per-column doubles: cos dx then sin dx for each column, so a
// step's two loads hold four columns' (x, y) pairs, the order the multiply-add takes them in.
void fixedColumns(const double* cosineDx, const double* sineDx, int count, int* fixed) {
    const __m128d scale = _mm_set1_pd(double(1 << kFixedBits));
    int c = 0;
    for (; c + 2 <= count; c += 2) {
        const __m128i x = _mm_cvtpd_epi32(_mm_mul_pd(_mm_loadu_pd(cosineDx + c), scale));
        const __m128i y = _mm_cvtpd_epi32(_mm_mul_pd(_mm_loadu_pd(sineDx + c), scale));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(fixed + 2 * c), _mm_unpacklo_epi32(x, y));
    }
    for (; c < count; ++c) {
        fixed[2 * c] = _mm_cvtsd_si32(_mm_set_sd(cosineDx[c] * double(1 << kFixedBits)));
        fixed[2 * c + 1] = _mm_cvtsd_si32(_mm_set_sd(sineDx[c] * double(1 << kFixedBits)));
    }
}

// One turned sprite's fixed-point table and the lane constants every row of the call shares.
struct FixedSprite {
    const int* columns;             // fixedColumns'
    const double* exactCosineDx;    // the doubles, for lanes near a whole number
    const double* exactSineDx;
    __m128i across;                 // (1, width) as 16-bit pairs: x + y width in one multiply-add
    __m128i centre;                 // cx + cy width; wraps like the lanes, right wherever the target is on the screen
    __m128i low, high;              // on the screen and in the rows: (x, y) from the centre above low, below high, pair by pair
};

// Bounds as 16-bit lanes: offsets lie within 2^11 of the centre, so a clamped bound tests the same.
inline int clampTo16(long long v) { return int(std::min<long long>(std::max<long long>(v, -32768), 32767)); }

FixedSprite fixedSprite(const int* columns, const double* exactCosineDx, const double* exactSineDx, const RowPlace& at) {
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

FixedRow fixedRow(double sineDy, double cosineDy, bool inside) {
    const double scale = double(1 << kFixedBits);
    const int halfAndBias = (1 << (kFixedBits - 1)) + kFixedBias;
    const int x = _mm_cvtsd_si32(_mm_set_sd(-sineDy * scale)) + halfAndBias;
    const int y = _mm_cvtsd_si32(_mm_set_sd(cosineDy * scale)) + halfAndBias;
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
    const __m128i sumsLow = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.columns + 2 * c)), row.sums);
    const __m128i sumsHigh = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.columns + 2 * c + 4)), row.sums);
    // (x, y) of the four columns as 16-bit pairs; no offset comes near the saturation.
    __m128i pairs = _mm_packs_epi32(_mm_srai_epi32(sumsLow, kFixedBits), _mm_srai_epi32(sumsHigh, kFixedBits));
    const __m128i unsure = _mm_set1_epi32(kUnsureBits), zero = _mm_setzero_si128();
    const __m128i near = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(sumsLow, unsure), zero),
                                      _mm_cmpeq_epi32(_mm_and_si128(sumsHigh, unsure), zero));
    if (_mm_movemask_epi8(near) != 0) {
        alignas(16) std::int16_t exact[8];
        for (int k = 0; k < 4; ++k) exactOffset(s, row, c + k, exact + 2 * k);
        pairs = _mm_load_si128(reinterpret_cast<const __m128i*>(exact));
    }
    const __m128i number = _mm_add_epi32(s.centre, _mm_madd_epi16(pairs, s.across));
    if (row.inside) return number;
    const __m128i on = _mm_and_si128(_mm_cmpgt_epi16(pairs, s.low), _mm_cmplt_epi16(pairs, s.high));
    return _mm_or_si128(number, _mm_andnot_si128(_mm_cmpeq_epi32(on, _mm_set1_epi32(-1)), _mm_set1_epi32(-1)));
}

// rowTargets from the fixed tables, four columns a step from `from` up to `to` rounded up to a
// whole step: the caller's tables and targets reach that far (what lies past `to` is unused).
void rowTargetsFixed(const FixedSprite& sprite, const FixedRow& row, int from, int to, int* targets) {
    for (int c = from; c < to; c += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(targets + c), fixedTargets(sprite, row, c));
}

// rowTargetsFixed and blendFourAtATime in one pass, the targets kept in a register: columns
// [from, to) of one row blended, four a step (see-through ones leave their pixel as it was), the
// last short step one by one. (Running that step on over the row's see-through end, where the
// box lands wholly inside, measured a little worse: more steps then hold two pixels on one target.)
void blendRowFixed(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row, int from, int to,
                   const float* rowTerms) {
    for (int c = from; c < to; c += 4) {
        const __m128i at = fixedTargets(sprite, row, c);
        // Unsigned: where they are used below none is -1, so the addresses need no sign extension.
        alignas(16) std::uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(t), at);
        // Off the screen (-1), two landing on one pixel, or a short last step: one by one, in order.
        if (c + 4 > to || !fourApartOnScreen(at)) {
            const int lanes = std::min(4, to - c);
            for (int k = 0; k < lanes; ++k)
                if (t[k] != ~0u) blendWithTerms(buffer + std::size_t(t[k]) * 4, rowTerms + std::size_t(c + k) * 8);
            continue;
        }
        blendFourAt(buffer, t, rowTerms + std::size_t(c) * 8);
    }
}

// blendRowFixed eight columns a step, for processors with AVX2 (Draw::blendSteps). Only the
// instructions are wider: every lane takes the same single-precision products, sum and truncation
// as blendWithTerms, and no fused multiply-add is asked for (the target is avx2 alone), so the
// bytes are the same.
#define KAVORYN_AVX2 __attribute__((target("avx2")))

// The four planes of one source row from its first pixel on, each by its own pointer so a row's
// steps keep them in registers.
struct PlaneRow {
    const float *blue, *green, *red, *keep;
};
inline PlaneRow planeRow(const TermPlanes& planes, long rowStart) {
    const float* const blue = planes.blue + rowStart;
    return {blue, blue + planes.stride, blue + 2 * planes.stride, blue + 3 * planes.stride};
}

// Eight screen pixels blended with eight neighbouring source pixels' terms, channel by channel (the
// planes' floats from pixel i on): per lane the same products, sum and truncation as
// blendWithTerms, whose results never exceed 255, so its saturating packs change nothing and
// shifts put the bytes back. Bytes 3 as they were.
[[gnu::always_inline]] KAVORYN_AVX2 inline __m256i blendEight(__m256i screenPixels, const PlaneRow& planes, long i) {
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256 keep = _mm256_loadu_ps(planes.keep + i);
    const __m256 b = _mm256_cvtepi32_ps(_mm256_and_si256(screenPixels, low));
    const __m256 g = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(screenPixels, 8), low));
    const __m256 r = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(screenPixels, 16), low));
    const __m256i b2 = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(b, keep), _mm256_loadu_ps(planes.blue + i)));
    const __m256i g2 = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(g, keep), _mm256_loadu_ps(planes.green + i)));
    const __m256i r2 = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(r, keep), _mm256_loadu_ps(planes.red + i)));
    const __m256i kept = _mm256_and_si256(screenPixels, _mm256_set1_epi32(int(0xFF000000u)));
    return _mm256_or_si256(_mm256_or_si256(b2, _mm256_slli_epi32(g2, 8)), _mm256_or_si256(_mm256_slli_epi32(r2, 16), kept));
}

// Eight neighbouring screen pixels at a time from target, blended with the source pixels from
// `first` on (see-through ones are written back unchanged, as blendFour's are): an unturned
// sprite's row. Returns how many pixels it blended, a multiple of eight up to count.
KAVORYN_AVX2 int blendRunWide(std::uint8_t* target, const TermPlanes& planes, long first, int count) {
    const PlaneRow run = planeRow(planes, first);
    int done = 0;
    for (; done + 8 <= count; done += 8, target += 32) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), blendEight(before, run, done));
    }
    return done;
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
[[gnu::always_inline]] KAVORYN_AVX2 inline __m256i fixedTargetsEight(const FixedSprite& s, const FixedRow& row,
                                                                    const WideLanes& lanes, int c) {
    const __m256i sumsLow = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.columns + 2 * c)), lanes.rowSums);
    const __m256i sumsHigh = _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s.columns + 2 * c + 8)), lanes.rowSums);
    __m256i pairs = _mm256_packs_epi32(_mm256_srai_epi32(sumsLow, kFixedBits), _mm256_srai_epi32(sumsHigh, kFixedBits));
    const __m256i unsure = _mm256_set1_epi32(kUnsureBits), zero = _mm256_setzero_si256();
    const __m256i near = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(sumsLow, unsure), zero),
                                         _mm256_cmpeq_epi32(_mm256_and_si256(sumsHigh, unsure), zero));
    if (!_mm256_testz_si256(near, near)) {
        static constexpr int kPacked[8] = {0, 1, 4, 5, 2, 3, 6, 7};
        alignas(32) std::int16_t exact[16];
        for (int k = 0; k < 8; ++k) exactOffset(s, row, c + kPacked[k], exact + 2 * k);
        pairs = _mm256_load_si256(reinterpret_cast<const __m256i*>(exact));
    }
    __m256i number = _mm256_add_epi32(lanes.centre, _mm256_madd_epi16(pairs, lanes.across));
    if (!Inside) {
        const __m256i on = _mm256_and_si256(_mm256_cmpgt_epi16(pairs, lanes.low), _mm256_cmpgt_epi16(lanes.high, pairs));
        const __m256i all = _mm256_set1_epi32(-1);
        number = _mm256_or_si256(number, _mm256_andnot_si256(_mm256_cmpeq_epi32(on, all), all));
    }
    return _mm256_permutevar8x32_epi32(number, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
}

// Eight columns may land on one pixel only two by two: a row's columns two apart are turned
// (2 cos, 2 sin) from each other, and one of the two is at least sqrt 2 across, so their floors
// differ. Every lane is blended with what the screen held; a lane on its left neighbour's pixel is
// then blended again over that neighbour's result, and the stores go in lane order, so the later
// column's write is the one kept, as one pixel at a time would leave it.
// One step of blendRowFixedWide: columns c to c + 7, of which the first `done` are idle (lanes set
// in idle), storing back what they read ahead of the lanes that blend.
template <bool Inside>
[[gnu::always_inline]] KAVORYN_AVX2 inline void wideStep(std::uint8_t* buffer, const FixedSprite& sprite,
                                                         const FixedRow& row, const WideLanes& lanes,
                                                         const float* rowTerms, const PlaneRow& rowPlanes, int c,
                                                         int done, __m256i idle) {
    const __m256i rightByOne = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
    const __m256i at = fixedTargetsEight<Inside>(sprite, row, lanes, c);
    alignas(32) std::uint32_t t[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(t), at);
    // Off the screen (-1): one by one, in order.
    if (_mm256_movemask_ps(_mm256_castsi256_ps(at)) != 0) {
        for (int k = done; k < 8; ++k)
            if (t[k] != ~0u) blendWithTerms(buffer + std::size_t(t[k]) * 4, rowTerms + std::size_t(c + k) * 8);
        return;
    }
    std::uint32_t s[8];
    for (int k = 0; k < 8; ++k) std::memcpy(&s[k], buffer + std::size_t(t[k]) * 4, 4);
    const __m256i before = _mm256_setr_epi32(int(s[0]), int(s[1]), int(s[2]), int(s[3]), int(s[4]), int(s[5]), int(s[6]), int(s[7]));
    __m256i result = _mm256_blendv_epi8(blendEight(before, rowPlanes, c), before, idle);
    // Lane k + 1 on lane k's pixel: its left neighbour's lanes moved up by one. An idle lane's
    // result is what its pixel held, so the lane after it needs no second blend.
    const __m256i left = _mm256_permutevar8x32_epi32(at, rightByOne);
    const __m256i shared = _mm256_andnot_si256(_mm256_or_si256(idle, _mm256_setr_epi32(-1, 0, 0, 0, 0, 0, 0, 0)),
                                               _mm256_cmpeq_epi32(at, left));
    if (!_mm256_testz_si256(shared, shared)) {
        const __m256i underneath = _mm256_permutevar8x32_epi32(result, rightByOne);
        const __m256i again = blendEight(_mm256_blendv_epi8(before, underneath, shared), rowPlanes, c);
        result = _mm256_blendv_epi8(result, again, shared);
    }
    const __m128i low = _mm256_castsi256_si128(result), high = _mm256_extracti128_si256(result, 1);
    const auto put = [buffer](std::uint32_t target, int pixel) { std::memcpy(buffer + std::size_t(target) * 4, &pixel, 4); };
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
KAVORYN_AVX2 inline void wideRow(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row, int from,
                                 int to, const float* rowTerms, const PlaneRow& rowPlanes) {
    const WideLanes lanes = wideLanes(sprite, row);
    int c = from;
    for (; c + 8 <= to; c += 8)
        wideStep<Inside>(buffer, sprite, row, lanes, rowTerms, rowPlanes, c, 0, _mm256_setzero_si256());
    // A short last step is taken as the row's last eight columns, the first of which were blended
    // by the step before: those lanes are idle (so on a shared pixel the later column's write is
    // still the one kept).
    if (c < to) {
        const int done = c + 8 - to;
        wideStep<Inside>(buffer, sprite, row, lanes, rowTerms, rowPlanes, to - 8, done,
                         _mm256_cmpgt_epi32(_mm256_set1_epi32(done), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }
}

KAVORYN_AVX2 void blendRowFixedWide(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row, int from,
                                    int to, const float* rowTerms, const TermPlanes& planes, long rowStart) {
    if (to - from < 8) {
        // The SSE2 code runs slowly while the upper halves are dirty, and GCC 12 leaves them so
        // before a tail call.
        _mm256_zeroupper();
        blendRowFixed(buffer, sprite, row, from, to, rowTerms);
        return;
    }
    if (row.inside) wideRow<true>(buffer, sprite, row, from, to, rowTerms, planeRow(planes, rowStart));
    else wideRow<false>(buffer, sprite, row, from, to, rowTerms, planeRow(planes, rowStart));
}

// blendRowFixedWide for processors with AVX-512 (F and VL): the same lanes and arithmetic, but the
// eight screen pixels are read by one masked gather and written by one masked scatter, where the
// AVX2 steps move them one by one through general registers (most of their instructions). A
// scatter's writes to one pixel go in lane order, so where a column shares its left neighbour's
// pixel the later column's write is still the one kept. Lanes off the screen or past the row are
// masked out, so rows over the screen's or a band's edge, short rows and a row's last few columns
// need no one-by-one way. Registers stay 256 bits wide: no 512-bit work, which some processors
// meet with a lower clock.
#define KAVORYN_AVX512 __attribute__((target("avx2,avx512f,avx512vl")))

// One step: columns c to c + 7, those not in `active` left alone.
template <bool Inside>
[[gnu::always_inline]] KAVORYN_AVX512 inline void scatterStep(std::uint8_t* buffer, const FixedSprite& sprite,
                                                              const FixedRow& row, const WideLanes& lanes,
                                                              const PlaneRow& rowPlanes, int c, __mmask8 active) {
    const __m256i at = fixedTargetsEight<Inside>(sprite, row, lanes, c);
    if (!Inside) active = __mmask8(active & _mm256_cmpneq_epi32_mask(at, _mm256_set1_epi32(-1)));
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
    for (; c + 8 <= to; c += 8) scatterStep<Inside>(buffer, sprite, row, lanes, rowPlanes, c, 0xFF);
    // The last few columns in one step, its lanes past the row masked out: their reads stay inside
    // the tables (eight columns past the box) and the planes (eight floats past the image).
    if (c < to) scatterStep<Inside>(buffer, sprite, row, lanes, rowPlanes, c, __mmask8((1u << (to - c)) - 1));
}

KAVORYN_AVX512 void blendRowFixedScatter(std::uint8_t* buffer, const FixedSprite& sprite, const FixedRow& row,
                                         int from, int to, const TermPlanes& planes, long rowStart) {
    if (row.inside) scatterRow<true>(buffer, sprite, row, from, to, planeRow(planes, rowStart));
    else scatterRow<false>(buffer, sprite, row, from, to, planeRow(planes, rowStart));
}
#undef KAVORYN_AVX512
#undef KAVORYN_AVX2
#endif

// Offsets from the box centre below this stay far inside the int range through floorToInt.
constexpr long long kExactReach = 1LL << 30;

// No target of a turned sprite lies farther than this from its centre, across or down: a target is
// floor(cos dx - sin dy + 0.5) or floor(sin dx + cos dy + 0.5) with |dx| <= w / 2, |dy| <= h / 2,
// so within |cos| w / 2 + |sin| h / 2 (or the two swapped), the half and the floor's one, and the
// few ulps the double sums may round by (far below a pixel while the box is under kExactReach):
// 2 covers all three. A sprite's rows thus reach only the bands its turned pixels can touch, not
// those of the bounding square of its box. cosine and sine are finite.
long long turnedReach(int w, int h, double cosine, double sine) {
    const double halfW = w / 2, halfH = h / 2;
    const double across = std::max(std::fabs(cosine) * halfW + std::fabs(sine) * halfH,
                                   std::fabs(sine) * halfW + std::fabs(cosine) * halfH);
    return std::min<long long>((long long)(w / 2) + h / 2 + 1, (long long)across + 2);
}
} // namespace

Draw::Draw(std::shared_ptr<GameState> startGame) : game(std::move(startGame)) {
    // The kit may write back the size it really made; the grid is built from that size.
    if (!kit().openScreen(width, height)) return;
    screen = kit().screenBuffer();
    buildGrid(width, height);
    maxGridOffset = 20;
}

Draw::~Draw() = default;

bool Draw::pixelWrites = true;
Draw::BlendSteps Draw::widestBlends = Draw::BlendSteps::Avx512;

Draw::BlendSteps Draw::blendSteps() {
#ifdef __SSE2__
    static const BlendSteps processor = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                                            ? BlendSteps::Avx512
                                            : __builtin_cpu_supports("avx2") ? BlendSteps::Avx2 : BlendSteps::Sse2;
    return std::min(processor, widestBlends);
#else
    return BlendSteps::Sse2;
#endif
}

void Draw::setGame(std::shared_ptr<GameState> newGame) { game = std::move(newGame); }

int Draw::roundToPixel(float v) {
    const double half = static_cast<double>(v) + 0.5;
    // floorToInt without the library call where it is exact; the rest (NaN, far out) as always.
    if (std::fabs(half) < 1e9) return floorToInt(half);
    return static_cast<int>(std::floor(half));
}

bool Draw::setPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (x < 0 || x > width - 1 || y < 0 || y > height - 1 || !screen) return false;
    if (recordingFrame) {
        DrawCommand command{};
        command.kind = DrawCommand::Kind::Pixel;
        command.colour = {blue, green, red};
        command.top = y, command.bottom = y + 1;
        command.a = x, command.b = y;
        record(command);
        return true;
    }
    std::uint8_t* p = screen + (std::size_t(x) + std::size_t(y) * width) * 4;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
    return true;
}

// Steps along the major axis from the start, leaving the end pixel out; a segment whose end
// lies behind its start on that axis draws nothing. The grid draws thousands of axis-aligned
// segments a frame, so those are clipped once and filled directly (the same pixels the stepping
// loop below would set: its minor coordinate never changes for them).
bool Draw::drawLine(int x0, int y0, int x1, int y1, LineColour colour) {
    const int dx = x1 - x0, dy = y1 - y0;
    const bool axisAligned = dx == 0 || dy == 0;
    if (recordingFrame) {
        if (!screen) return true;
        DrawCommand command{};
        command.colour = colour;
        if (axisAligned) {
            // Nothing to record for what fillAxisSegment would not draw.
            const int length = dx != 0 ? dx : dy;
            if (length <= 0) return true;
            command.kind = DrawCommand::Kind::AxisSegment;
            command.top = std::max(y0, 0);
            command.bottom = dy == 0 ? y0 + 1 : int(std::min<long>(long(y0) + dy, height));
            command.a = x0, command.b = y0, command.c = dx, command.d = dy;
        } else {
            command.kind = DrawCommand::Kind::Line;
            command.top = std::max(std::min(y0, y1), 0);
            command.bottom = int(std::min<long>(std::max(y0, y1) + 1L, height));
            command.a = x0, command.b = y0, command.c = x1, command.d = y1;
        }
        record(command);
        return true;
    }
    if (axisAligned && !literal)
        fillAxisSegment(x0, y0, dx, dy, colour, wholeScreen());
    else
        steppedLine(x0, y0, x1, y1, colour, wholeScreen());
    return true;
}

// setPixel within rows.
void Draw::steppedLine(int x0, int y0, int x1, int y1, LineColour colour, Rows rows) {
    const int dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = xMajor ? dx : dy;
    const int minor = xMajor ? dy : dx;
    if (major <= 0) return;
    const int minorStep = minor < 0 ? -1 : 1;
    const int minorLength = std::abs(minor);
    float error = major / 2.0f;
    int x = x0, y = y0;
    for (int i = 0; i < major; ++i) {
        if (y >= rows.top && y < rows.bottom) setPixel(x, y, colour.red, colour.green, colour.blue);
        error -= minorLength;
        if (error < 0.0f) {
            (xMajor ? y : x) += minorStep;
            error += major;
        }
        ++(xMajor ? x : y);
    }
}

void Draw::fillAxisSegment(int x0, int y0, int dx, int dy, LineColour colour, Rows rows) {
    std::uint8_t* const buffer = screen;
    if (!buffer) return;
    const int length = dx != 0 ? dx : dy;
    if (length <= 0) return;
    // Clip the run [from, to) along its axis; the other coordinate must be on the screen.
    const bool horizontal = dy == 0;
    if (horizontal ? (y0 < rows.top || y0 >= rows.bottom) : (x0 < 0 || x0 >= width)) return;
    const int start = horizontal ? x0 : y0;
    const int first = horizontal ? 0 : rows.top, limit = horizontal ? width : rows.bottom;
    const int from = start < first ? first : start;
    const int to = long(start) + length > limit ? limit : start + length;
    const int across = horizontal ? y0 : x0;
    const std::size_t step = horizontal ? 4 : std::size_t(width) * 4;
    std::uint8_t* p = horizontal ? buffer + (std::size_t(from) + std::size_t(across) * width) * 4
                                 : buffer + (std::size_t(across) + std::size_t(from) * width) * 4;
    for (int i = from; i < to; ++i, p += step) {
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
    }
}

void Draw::clear() {
    if (!screen) return;
    if (recordingFrame) {
        DrawCommand command{};
        command.kind = DrawCommand::Kind::Clear;
        command.top = 0, command.bottom = height;
        record(command);
        return;
    }
    clearRows(wholeScreen());
}

void Draw::clearRows(Rows rows) {
    // A local copy of the pointer: writes through it cannot change it, so the loop vectorises.
    std::uint8_t* const buffer = screen + std::size_t(rows.top) * width * 4;
    // Eight pixels at a time, keeping byte 3 of each as it is; a block of four independent masks
    // lets the compiler use vector registers (measured here: about 2 to 2.5 x a memset, against
    // 6 x for one 8-byte mask at a time).
    const std::uint64_t keepAlpha = 0xFF000000FF000000ull;
    const std::size_t bytes = std::size_t(width) * (rows.bottom - rows.top) * 4;
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        std::uint64_t block[4];
        std::memcpy(block, buffer + i, 32);
        for (std::uint64_t& two : block) two &= keepAlpha;
        std::memcpy(buffer + i, block, 32);
    }
    for (; i < bytes; i += 4) buffer[i] = buffer[i + 1] = buffer[i + 2] = 0;
}

void Draw::blitOpaque(float x, float y, int w, int h, const std::uint8_t* pixels) {
    if (w + x <= 0 || x >= width || h + y <= 0 || y >= height || !screen || !pixels) return;
    int copyWidth = w + x > width ? w - static_cast<int>(w + x - width) : w;
    int copyHeight = h + y > height ? h - static_cast<int>(h + y - height) : h;
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    // Callers draw at whole, non-negative positions; anything else is clipped here rather than
    // written outside the buffer.
    if (copyWidth > width - left) copyWidth = width - left;
    if (copyHeight > height - top) copyHeight = height - top;
    const int skipColumns = left < 0 ? -left : 0;
    const int skipRows = top < 0 ? -top : 0;
    if (copyWidth <= skipColumns || copyHeight <= skipRows) return;
    DrawCommand command{};
    command.kind = DrawCommand::Kind::Opaque;
    command.a = left + skipColumns, command.b = top + skipRows;
    command.c = copyWidth - skipColumns, command.d = copyHeight - skipRows;
    command.e = w, command.f = skipColumns, command.g = skipRows;
    command.pixels = pixels;
    command.top = command.b, command.bottom = command.b + command.d;
    if (recordingFrame)
        record(command);
    else
        replay(command, wholeScreen(), scratch);
}

void Draw::blendPixel(int x, int y, const std::uint8_t* bgra, Rows rows) {
    if (x < 0 || x > width - 1 || y < rows.top || y >= rows.bottom || !screen) return;
    blendOver(screen + (std::size_t(x) + std::size_t(y) * width) * 4, bgra);
}

void Draw::blitAlpha(float x, float y, int w, int h, const std::uint8_t* pixels) {
    if (!screen || !pixels) return;
    const int ix = roundToPixel(x), iy = roundToPixel(y);
    if (ix + w <= 0 || ix >= width || iy + h <= 0 || iy >= height) return;
    if (!recordingFrame) {
        blitAlphaRows(ix, iy, w, h, pixels, wholeScreen());
        return;
    }
    DrawCommand command{};
    command.kind = DrawCommand::Kind::Alpha;
    command.a = ix, command.b = iy, command.c = w, command.d = h;
    command.pixels = pixels;
    command.top = std::max(iy, 0), command.bottom = int(std::min<long>(long(iy) + h, height));
    record(command);
}

void Draw::blitAlphaRows(int ix, int iy, int w, int h, const std::uint8_t* pixels, Rows rows) {
    for (int r = std::max(0, rows.top - iy); r < h; ++r) {
        const int ty = iy + r;
        if (ty >= rows.bottom) break;
        for (int c = 0; c < w; ++c) {
            const int tx = ix + c;
            const std::uint8_t* p = pixels + (std::size_t(r) * w + c) * 4;
            if (tx < 0 || tx >= width || p[3] == 0) continue;
            blendPixel(tx, ty, p, rows);
        }
    }
}

void Draw::drawSprite(float x, float y, int w, int h, int imageIndex, float angle, int frame) {
    if (!screen || !game || w <= 0 || h <= 0) return;
    std::shared_ptr<Asset> asset = game->getAsset(imageIndex);
    // The source is read as w x h pixels, row after row; only the pixels the image really has
    // are drawn (a box larger than the image, the blank asset, a frame that was never cut).
    const std::uint8_t* source = nullptr;
    long available = 0;
    if (asset->frameCount != 0) {
        if (frame < 0 || frame >= static_cast<int>(asset->frames.size())) return;
        source = asset->frames[frame].get();
        available = kFramePixels;
    } else {
        source = asset->pixels.get();
        available = long(asset->width) * asset->height;
    }
    if (!source || available <= 0) return;

    const int ix = roundToPixel(x), iy = roundToPixel(y);
    if (ix + w < 1 || ix >= width || iy + h <= 0 || iy >= height) return;
    if (literal) {
        spriteLiteral({source, available, w, h}, ix, iy, angle);
        return;
    }
    DrawCommand command{};
    command.a = ix, command.b = iy;
    command.pixels = source, command.available = available;
    command.w = w, command.h = h;
    if (angle == 0.0f) {
        command.kind = DrawCommand::Kind::Unrotated;
        command.top = std::max(iy, 0);
        command.bottom = int(std::min<long>(long(iy) + h, height));
    } else {
        // The same cosine and sine for every pixel of the call, in double precision.
        command.cosine = std::cos(static_cast<double>(angle));
        command.sine = std::sin(static_cast<double>(angle));
        // No target lies farther than this from the centre row (|sin dx + cos dy| <= |dx| + |dy|).
        const long long reach = (long long)(w / 2) + h / 2 + 1;
        const bool exact = std::isfinite(command.cosine) && std::isfinite(command.sine) && reach < kExactReach;
        command.kind = exact ? DrawCommand::Kind::Rotated : DrawCommand::Kind::RotatedEachPixel;
        const long long cy = (long long)iy + h / 2;
        const long long turned = exact ? turnedReach(w, h, command.cosine, command.sine) : 0;
        command.top = exact ? int(std::max<long long>(cy - turned, 0)) : 0;
        command.bottom = exact ? int(std::min<long long>(cy + turned + 1, height)) : height;
    }
    if (recordingFrame) {
#ifdef __SSE2__
        if (command.kind != DrawCommand::Kind::RotatedEachPixel && !skipping()) {
            command.terms = blendTermsOf(source, available);
            command.spans = rowSpansOf(source, available, w);
        }
#endif
        record(command);
    } else {
        replay(command, wholeScreen(), scratch);
    }
}

// Each pixel's eight floats start 16-byte aligned (the array is, from operator new[]),
// so the blends load them with aligned loads that fold into their arithmetic.
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "blendWithTerms and blendFour load terms aligned");

const float* Draw::blendTermsOf(const std::uint8_t* pixels, long available) {
    BlendTerms* made = frameTerms.find(pixels);
    if (made && made->available >= available) return made->versions.back().get() + 4;
    BlendTerms& kept = made ? *made : frameTerms.add(pixels);
    // Left unset by new: every float is written below. A header of four floats holds the pixel
    // count the planes after the terms are laid out by (see planesOf); after the planes, zeros
    // that a last step's masked-out lanes may read.
    kept.versions.emplace_back(new float[std::size_t(available) * 12 + 4 + kPlanesPast]);
    kept.available = available;
    float* const terms = kept.versions.back().get() + 4;
    std::memcpy(terms - 4, &available, sizeof available);
    float* const planes = terms + std::size_t(available) * 8;
    std::fill(planes + 4 * available, planes + 4 * available + kPlanesPast, 0.0f);
    for (long i = 0; i < available; ++i) {
        const std::uint8_t* p = pixels + i * 4;
        const float a = kAlpha.a[p[3]];
        planes[i] = p[0] * a;
        planes[available + i] = p[1] * a;
        planes[2 * available + i] = p[2] * a;
        planes[3 * available + i] = kAlpha.inverse[p[3]];
    }
#ifdef __SSE2__
    // Four products at once: the same single-precision product per channel, byte 3's cleared to 0.
    const __m128i zero = _mm_setzero_si128();
    const __m128 colour = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    for (long i = 0; i < available; ++i) {
        const std::uint8_t* p = pixels + i * 4;
        std::uint32_t pixel;
        std::memcpy(&pixel, p, 4);
        const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(pixel));
        const __m128 lanes = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
        _mm_store_ps(terms + i * 8, _mm_and_ps(_mm_mul_ps(lanes, _mm_set1_ps(kAlpha.a[p[3]])), colour));
        _mm_store_ps(terms + i * 8 + 4, _mm_set1_ps(kAlpha.inverse[p[3]]));
    }
#else
    for (long i = 0; i < available; ++i) {
        const std::uint8_t* p = pixels + i * 4;
        float* t = terms + i * 8;
        const float a = kAlpha.a[p[3]], keep = kAlpha.inverse[p[3]];
        t[0] = p[0] * a, t[1] = p[1] * a, t[2] = p[2] * a, t[3] = 0.0f;
        t[4] = t[5] = t[6] = t[7] = keep;
    }
#endif
    return terms;
}

const int* Draw::rowSpansOf(const std::uint8_t* pixels, long available, int w) {
    if (const RowSpans* made = frameSpans.find(pixels)) return made->w == w ? made->spans.data() : nullptr;
    RowSpans& kept = frameSpans.add(pixels);
    kept.w = w;
    // Every row the image has at this width, whatever the box's height: a later call may name the
    // same pixels with a taller box.
    const long rows = (available + w - 1) / w;
    kept.spans.assign(std::size_t(rows) * 2, 0);
    for (long r = 0; r < rows; ++r) {
        const long rowStart = r * w;
        const int columns = available - rowStart < w ? static_cast<int>(available - rowStart) : w;
        const std::uint8_t* row = pixels + rowStart * 4;
        int from = 0, to = columns;
        while (from < to && row[from * 4 + 3] == 0) ++from;
        while (to > from && row[(to - 1) * 4 + 3] == 0) --to;
        kept.spans[std::size_t(r) * 2] = from;
        kept.spans[std::size_t(r) * 2 + 1] = to;
    }
    return kept.spans.data();
}

// Rows and columns clipped to the screen once; every pixel left is on it.
void Draw::spriteUnrotated(const SpriteSource& sprite, int ix, int iy, Rows rows) {
    const long firstRow = std::max(long(rows.top) - iy, 0L), firstColumn = ix < 0 ? -long(ix) : 0;
    const long rowLimit = std::min<long>(sprite.h, long(rows.bottom) - iy);
    const long columnLimit = std::min<long>(sprite.w, long(width) - ix);
#ifdef __SSE2__
    const bool wide = blendSteps() >= BlendSteps::Avx2 && sprite.terms;
    const TermPlanes planes = wide ? planesOf(sprite.terms) : TermPlanes{};
#endif
    for (long r = firstRow; r < rowLimit; ++r) {
        const long rowStart = r * sprite.w;
        if (rowStart >= sprite.available) break;
        long columns = std::min(columnLimit, sprite.available - rowStart);
        const std::uint8_t* row = sprite.pixels + rowStart * 4;
        long c = firstColumn;
        // See-through ends change nothing: left out.
        if (sprite.spans) {
            c = std::max(c, long(sprite.spans[r * 2]));
            columns = std::min(columns, long(sprite.spans[r * 2 + 1]));
        }
        std::uint8_t* target = screen + (std::size_t(ix + c) + std::size_t(iy + r) * width) * 4;
#ifdef __SSE2__
        if (wide) {
            const int done = blendRunWide(target, planes, rowStart + c, int(columns - c));
            c += done;
            target += std::size_t(done) * 4;
        }
        // Four neighbours at a time: see-through ones are written back unchanged (see blendFour).
        if (sprite.terms)
            for (; c + 4 <= columns; c += 4, target += 16) {
                const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target), blendFour(before, sprite.terms + (rowStart + c) * 8));
            }
#endif
        for (; c < columns; ++c, target += 4) {
            const std::uint8_t* p = row + c * 4;
            if (p[3] == 0) continue;
#ifdef __SSE2__
            if (sprite.terms) {
                blendWithTerms(target, sprite.terms + (rowStart + c) * 8);
                continue;
            }
#endif
            blendOver(target, p);
        }
    }
}

// Each source pixel lands at the centre plus floor(cos dx - sin dy + 0.5), floor(sin dx + cos dy
// + 0.5). The products with dx are taken once per column and those with dy once per row: the same
// doubles, combined in the same order, so every target is the one the per-pixel formula gives.
// A box whose every possible target is on the screen skips the per-pixel screen test.
void Draw::spriteRotated(const SpriteSource& sprite, int ix, int iy, double cosine, double sine, Rows rows,
                         SpriteScratch& space) {
    const int w = sprite.w, h = sprite.h;
    const int cx = ix + w / 2, cy = iy + h / 2;
    // Each table runs 8 columns past the box: the fixed path works out whole steps of up to eight.
    const std::size_t stride = std::size_t(w) + 8;
    if (space.terms.size() < stride * 2) space.terms.assign(stride * 2, 0.0);
    if (space.fixed.size() < stride * 2) space.fixed.assign(stride * 2, 0);
    if (space.targets.size() < stride) space.targets.resize(stride);
    // A local copy: writes through it cannot change it, so it stays in a register.
    std::uint8_t* const buffer = screen;
    double* const cosineDx = space.terms.data();
    int* const targets = space.targets.data();
    double* const sineDx = cosineDx + stride;
    for (int c = 0; c < w; ++c) {
        const int dx = c - w / 2;
        cosineDx[c] = cosine * dx;
        sineDx[c] = sine * dx;
    }
    for (std::size_t c = std::size_t(w); c < stride; ++c) cosineDx[c] = sineDx[c] = 0.0;
#ifdef __SSE2__
    const bool fixed = (long long)(w / 2) + h / 2 < kFixedReach && width < 32768;
    if (fixed) {
        fixedColumns(cosineDx, sineDx, w, space.fixed.data());
        std::fill(space.fixed.begin() + 2 * w, space.fixed.begin() + 2 * stride, 0);
    }
    const BlendSteps steps = sprite.terms ? blendSteps() : BlendSteps::Sse2;
    const TermPlanes planes = steps >= BlendSteps::Avx2 ? planesOf(sprite.terms) : TermPlanes{};
    const FixedSprite fixedPlace = fixedSprite(space.fixed.data(), cosineDx, sineDx, {cx, cy, false, rows.top, rows.bottom, width});
#endif
    const long long reach = turnedReach(w, h, cosine, sine);
    const bool columnsInside = cx - reach >= 0 && cx + reach < width;
    const bool inside = columnsInside && cy - reach >= rows.top && cy + reach < rows.bottom;
    for (int r = 0; r < h; ++r) {
        const long rowStart = long(r) * w;
        if (rowStart >= sprite.available) break;
        const int columns = sprite.available - rowStart < w ? static_cast<int>(sprite.available - rowStart) : w;
        const int dy = r - h / 2;
        const double sineDy = sine * dy, cosineDy = cosine * dy;
        // Transparent pixels at either end of the row never change the screen: left out at once.
        const std::uint8_t* row = sprite.pixels + rowStart * 4;
        int from = 0, to = columns;
        if (sprite.spans) {
            from = sprite.spans[std::size_t(r) * 2];
            to = sprite.spans[std::size_t(r) * 2 + 1];
        } else {
            while (from < to && row[from * 4 + 3] == 0) ++from;
            while (to > from && row[(to - 1) * 4 + 3] == 0) --to;
        }
        if (from == to) continue;
        bool rowInside = inside;
        if (!inside) {
            // A row's target rows run monotonically along it (sin dx grows or shrinks with dx, and
            // every step after rounds monotonically), so the columns that land in rows are one
            // run, found by halving instead of by trying every pixel.
            const auto targetRow = [&](int c) { return cy + floorToInt(sineDx[c] + cosineDy + 0.5); };
            const int firstY = targetRow(from), lastY = targetRow(to - 1);
            if (std::max(firstY, lastY) < rows.top || std::min(firstY, lastY) >= rows.bottom) continue;
            if (firstY < rows.top || firstY >= rows.bottom || lastY < rows.top || lastY >= rows.bottom) {
                const bool rising = firstY <= lastY;
                // First column at or after which `past(c)` holds; past is false, then true.
                const int low0 = from, high0 = to;
                const auto firstWhere = [&](auto past) {
                    int low = low0, high = high0;
                    while (low < high) {
                        const int middle = (low + high) / 2;
                        if (past(targetRow(middle))) high = middle;
                        else low = middle + 1;
                    }
                    return low;
                };
                if (rising) {
                    from = firstWhere([&](int y) { return y >= rows.top; });
                    to = firstWhere([&](int y) { return y >= rows.bottom; });
                } else {
                    from = firstWhere([&](int y) { return y < rows.bottom; });
                    to = firstWhere([&](int y) { return y < rows.top; });
                }
            }
            // Every column of the run now lands in rows; when no column of the box can leave the
            // screen either, the run's ends need no second look.
            rowInside = columnsInside;
        }
        if (!rowInside && from < to) {
            // Columns and rows both run monotonically along the row: when the run's two ends land
            // on the screen and in the rows, every column between does too.
            const auto targetColumn = [&](int c) { return cx + floorToInt(cosineDx[c] - sineDy + 0.5); };
            const auto targetRow = [&](int c) { return cy + floorToInt(sineDx[c] + cosineDy + 0.5); };
            const int x0 = targetColumn(from), x1 = targetColumn(to - 1);
            const int y0 = targetRow(from), y1 = targetRow(to - 1);
            rowInside = std::min(x0, x1) >= 0 && std::max(x0, x1) < width && std::min(y0, y1) >= rows.top &&
                        std::max(y0, y1) < rows.bottom;
        }
#ifdef __SSE2__
        if (fixed && sprite.terms) {
            const FixedRow place = fixedRow(sineDy, cosineDy, rowInside);
            const float* const rowTerms = sprite.terms + rowStart * 8;
            if (steps == BlendSteps::Avx512) blendRowFixedScatter(buffer, fixedPlace, place, from, to, planes, rowStart);
            else if (steps == BlendSteps::Avx2) blendRowFixedWide(buffer, fixedPlace, place, from, to, rowTerms, planes, rowStart);
            else blendRowFixed(buffer, fixedPlace, place, from, to, rowTerms);
            continue;
        }
#endif
        const RowPlace place{cx, cy, rowInside, rows.top, rows.bottom, width};
#ifdef __SSE2__
        if (fixed)
            rowTargetsFixed(fixedPlace, fixedRow(sineDy, cosineDy, rowInside), from, to, targets);
        else
#endif
            rowTargets(cosineDx, sineDx, sineDy, cosineDy, from, to, place, targets);
        int c = from;
#ifdef __SSE2__
        if (sprite.terms) c = blendFourAtATime(buffer, targets, sprite.terms + rowStart * 8, from, to);
#endif
        for (; c < to; ++c) {
            const std::uint8_t* p = row + c * 4;
            // alpha 0 never changes the screen
            if (p[3] == 0 || targets[c] < 0) continue;
#ifdef __SSE2__
            if (sprite.terms) {
                blendWithTerms(buffer + std::size_t(targets[c]) * 4, sprite.terms + (rowStart + c) * 8);
                continue;
            }
#endif
            blendOver(buffer + std::size_t(targets[c]) * 4, p);
        }
    }
}

void Draw::spriteRotatedEachPixel(const SpriteSource& sprite, int ix, int iy, double cosine, double sine, Rows rows) {
    const int w = sprite.w, h = sprite.h;
    const int cx = ix + w / 2, cy = iy + h / 2;
    for (int r = 0; r < h; ++r) {
        const long rowStart = long(r) * w;
        if (rowStart >= sprite.available) break;
        const int columns = sprite.available - rowStart < w ? static_cast<int>(sprite.available - rowStart) : w;
        const int dy = r - h / 2;
        const double sineDy = sine * dy, cosineDy = cosine * dy;
        for (int c = 0; c < columns; ++c) {
            const std::uint8_t* p = sprite.pixels + (rowStart + c) * 4;
            if (p[3] == 0) continue;
            const int dx = c - w / 2;
            int tx, ty;
            if (!landing(cx, cosine * dx - sineDy, tx) || !landing(cy, sine * dx + cosineDy, ty)) continue;
            blendPixel(tx, ty, p, rows);
        }
    }
}

void Draw::spriteLiteral(const SpriteSource& sprite, int ix, int iy, float angle) {
    const int w = sprite.w, h = sprite.h;
    const int cx = ix + w / 2, cy = iy + h / 2;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            if (long(r) * w + c >= sprite.available) return;
            const int dx = c - w / 2, dy = r - h / 2;
            int tx = ix + c, ty = iy + r;
            if (angle != 0.0f) {
                if (!landing(cx, std::cos(double(angle)) * dx - std::sin(double(angle)) * dy, tx) ||
                    !landing(cy, std::sin(double(angle)) * dx + std::cos(double(angle)) * dy, ty))
                    continue;
            }
            const std::uint8_t* p = sprite.pixels + (long(r) * w + c) * 4;
            if (p[3] != 0) blendPixel(tx, ty, p, wholeScreen());
        }
    }
}

void Draw::centreOn(std::shared_ptr<Player> player) {
    cameraX = player->x - width / 2;
    cameraY = player->y - height / 2;
}

// The arena slides against the player's distance from the screen centre, by 40 % of it.
void Draw::followPlayer(std::shared_ptr<Player> player) {
    previousCameraX = cameraX;
    previousCameraY = cameraY;
    cameraX = (player->x - width / 2) * -0.4f;
    cameraY = (player->y - height / 2) * -0.4f;
}

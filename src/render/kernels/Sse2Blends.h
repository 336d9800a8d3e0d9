// Sse2Blends: the SSE2 tier's blends, four pixels (or one pixel's three channels) at a time, and
// the SSE2 steps of a turned row's targets. Every lane takes the portable tier's products, sums and
// truncations, so the bytes are the same. Compiled only with SIMD steps (TierChoice); called
// through BlendDispatch and by the wider tiers for their short rows.
#pragma once

#include "render/kernels/AlphaTable.h"
#include "render/kernels/TurnedPlace.h"

#include <immintrin.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <cstdint>
#include <cstring>

namespace drawkernels::sse2 {

// _mm_cvttps_epi32 for the blends' lanes, which lie between 0 and a hair above 255. emscripten's
// header emulates that intrinsic lane by lane through lrint; WebAssembly's saturating truncation
// is one instruction and truncates every such lane the same way.
inline __m128i truncateLanes(__m128 v) {
#ifdef __wasm_simd128__
    return (__m128i)wasm_i32x4_trunc_sat_f32x4((v128_t)v);
#else
    return _mm_cvttps_epi32(v);
#endif
}

// portable::blendOver with the three channels side by side in one register: the same
// single-precision products, sum and truncation per lane. A result never exceeds 255 (it is at
// most 255 x (keep + a), a hair above 255 at worst), so the saturating packs change nothing.
inline void blendOver(std::uint8_t* target, const std::uint8_t* bgra) {
    const float a = kAlpha.a[bgra[3]], keep = kAlpha.inverse[bgra[3]];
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
    const __m128i whole = truncateLanes(mixed);
    const std::uint32_t blended =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero)));
    const std::uint32_t result = (blended & 0x00FFFFFFu) | (screenPixel & 0xFF000000u);
    std::memcpy(target, &result, 4);
}

// blendOver with the image's side taken beforehand: terms holds image x a for blue, green, red
// and 0, then 1 - a four times (FrameTables::blendTermsOf), 16-byte aligned. The same products, sum and
// truncation.
inline void blendWithTerms(std::uint8_t* target, const float* terms) {
    const __m128i zero = _mm_setzero_si128();
    std::uint32_t screenPixel;
    std::memcpy(&screenPixel, target, 4);
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(screenPixel));
    const __m128 screenLanes = _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
    const __m128 mixed = _mm_add_ps(_mm_mul_ps(screenLanes, _mm_load_ps(terms + 4)), _mm_load_ps(terms));
    const __m128i whole = truncateLanes(mixed);
    const std::uint32_t blended =
        static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero)));
    const std::uint32_t result = (blended & 0x00FFFFFFu) | (screenPixel & 0xFF000000u);
    std::memcpy(target, &result, 4);
}

// Four screen pixels (B,G,R,A each) blended with four pixels' terms, lane by lane as
// blendWithTerms does; bytes 3 as they were.
inline __m128i blendFour(__m128i screenPixels, const float* t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i low = _mm_unpacklo_epi8(screenPixels, zero), high = _mm_unpackhi_epi8(screenPixels, zero);
    const auto mix = [&](__m128i words, int k) {
        const __m128 lanes = _mm_cvtepi32_ps(words);
        return truncateLanes(
            _mm_add_ps(_mm_mul_ps(lanes, _mm_load_ps(t + k * 8 + 4)), _mm_load_ps(t + k * 8)));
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
    const std::uint32_t r1 =
        std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(result, _MM_SHUFFLE(1, 1, 1, 1))));
    const std::uint32_t r2 =
        std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(result, _MM_SHUFFLE(2, 2, 2, 2))));
    const std::uint32_t r3 =
        std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(result, _MM_SHUFFLE(3, 3, 3, 3))));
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
inline int blendFourAtATime(std::uint8_t* buffer, const int* targets, const float* rowTerms, int from,
                            int to) {
    int c = from;
    for (; c + 4 <= to; c += 4) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(targets + c));
        // Off the screen (-1) or two landing on one pixel: one by one, in order.
        if (!fourApartOnScreen(at)) {
            for (int k = c; k < c + 4; ++k)
                if (targets[k] >= 0)
                    blendWithTerms(buffer + std::size_t(targets[k]) * 4, rowTerms + std::size_t(k) * 8);
            continue;
        }
        alignas(16) std::uint32_t t[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(t), at);
        blendFourAt(buffer, t, rowTerms + std::size_t(c) * 8);
    }
    return c;
}

// portable::rowTargets two columns at a time, for as many pairs as [from, to) holds; returns the
// first column left undone (at most one remains), which the portable steps finish.
inline int rowTargetPairs(const double* cosineDx, const double* sineDx, double sineDy, double cosineDy,
                          int from, int to, const RowPlace& at, int* targets) {
    int c = from;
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
    const auto numbers = [&](__m128d x, __m128d y) {
        return _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(y, width), x));
    };
    __m128d x, y;
    // Two loops rather than one test per step: most rows lie wholly inside.
    if (at.inside) {
        for (; c + 4 <= to; c += 4) {
            columnsAndRows(c, x, y);
            const __m128i first = numbers(x, y);
            columnsAndRows(c + 2, x, y);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(targets + c),
                             _mm_unpacklo_epi64(first, numbers(x, y)));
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
            _mm_storel_epi64(
                reinterpret_cast<__m128i*>(targets + c),
                _mm_or_si128(_mm_and_si128(onLanes, number), _mm_andnot_si128(onLanes, _mm_set1_epi32(-1))));
        }
    }
    return c;
}

// portable::fillPixelTerms four products at once: the same single-precision product per channel,
// byte 3's cleared to 0. terms is 16-byte aligned.
inline void fillPixelTerms(const std::uint8_t* pixels, long available, float* terms) {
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
}

} // namespace drawkernels::sse2

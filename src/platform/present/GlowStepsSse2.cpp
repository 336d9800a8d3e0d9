// The glow's row operations sixteen bytes a step with SSE2 (every x86-64 processor has it). The
// same integer arithmetic as the plain tier, lane by lane: the 16-bit sums never exceed 65535
// and never go negative, so the bytes are the same. Row ends go through GlowRowMath.
#ifdef __SSE2__
#include "platform/present/GlowRowMath.h"

#include <emmintrin.h>

namespace {

using Byte = std::uint8_t;

// round(x / 255) in each 16-bit lane, x <= 65025.
inline __m128i div255(__m128i x) {
    // The largest input cannot wrap its lane: 65025 + 128 = 65153, and adding its high byte, 254,
    // makes 65407.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i load(const Byte* p) {
    // Unaligned loads are needed because the blur reads at offsets of 4 and 8 bytes from its
    // position.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(Byte* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Two output pixels (eight 16-bit lanes, unrounded sums) from four lit pixels of each row.
inline __m128i pairSums(__m128i above, __m128i below) {
    const __m128i zero = _mm_setzero_si128();
    // Widened to 16 bits, first holds the vertical sums of pixels 0 and 1, second those of 2 and
    // 3. Regrouping them as 0, 2 and 1, 3 lets one addition finish both 2 x 2 blocks, at most 4 x
    // 255 = 1020 a lane.
    const __m128i first = _mm_add_epi16(_mm_unpacklo_epi8(above, zero), _mm_unpacklo_epi8(below, zero));
    const __m128i second = _mm_add_epi16(_mm_unpackhi_epi8(above, zero), _mm_unpackhi_epi8(below, zero));
    return _mm_add_epi16(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
}

void halveRow(const Byte* above, const Byte* below, Byte* out, int outPixels, Byte threshold) {
    const __m128i cut = _mm_set1_epi8(char(threshold)), two = _mm_set1_epi16(2);
    // Clears byte 3 of each pixel, the top byte of a little-endian 32-bit lane, so whatever the
    // picture carries there never becomes light.
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    // Four output pixels use up eight input pixels, 32 bytes of each row, hence the two loads per
    // row.
    for (; i + 4 <= outPixels; i += 4) {
        const Byte *a = above + 8 * i, *b = below + 8 * i;
        const __m128i first = pairSums(_mm_subs_epu8(load(a), cut), _mm_subs_epu8(load(b), cut));
        const __m128i second = pairSums(_mm_subs_epu8(load(a + 16), cut), _mm_subs_epu8(load(b + 16), cut));
        const __m128i means = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(first, two), 2),
                                               _mm_srli_epi16(_mm_add_epi16(second, two), 2));
        store(out + 4 * i, _mm_and_si128(means, colour));
    }
    // The plain tier finishes the nought to three pixels left over, with every pointer moved past
    // what is done.
    GlowSteps::forTier(GlowSteps::Tier::Plain)
        .halveRow(above + 8 * i, below + 8 * i, out + 4 * i, outPixels - i, threshold);
}

// Sixteen bytes' weighted sum of five sources, each source's bytes times its tap.
struct Taps {
    __m128i w[5];
    Taps() {
        for (int k = 0; k < 5; ++k)
            w[k] = _mm_set1_epi16(short(GlowSteps::kBlurTaps[k]));
    }
    // Each byte is widened, multiplied and summed in unsigned 16-bit lanes; with taps adding up to
    // 255 a lane ends at 65025 at most, so nothing is lost. Unpacking into low and high halves and
    // packing them again keeps the byte order.
    __m128i blur(const __m128i (&src)[5]) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i low = zero, high = zero;
        for (int k = 0; k < 5; ++k) {
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(src[k], zero), w[k]));
            high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(src[k], zero), w[k]));
        }
        return _mm_packus_epi16(div255(low), div255(high));
    }
};

void blurRow(const Byte* in, Byte* out, int pixels) {
    const int bytes = 4 * pixels;
    const Taps taps;
    int i = 0;
    // The first two pixels have taps before the row's start, which blurByte counts as black.
    for (; i < 8 && i < bytes; ++i)
        out[i] = glowmath::blurByte(in, bytes, i);
    // The furthest load ends at i + 24, so the loop stops while that is still inside the row. For
    // 80 pixels (320 bytes) the last step starts at 296, and bytes 312 to 319 are left to
    // blurByte.
    for (; i + 16 + 8 <= bytes; i += 16) {
        const __m128i src[5] = {load(in + i - 8), load(in + i - 4), load(in + i), load(in + i + 4),
                                load(in + i + 8)};
        store(out + i, taps.blur(src));
    }
    for (; i < bytes; ++i)
        out[i] = glowmath::blurByte(in, bytes, i);
}

void blurColumn(const Byte* const rows[5], Byte* out, int bytes) {
    const Taps taps;
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i src[5] = {load(rows[0] + i), load(rows[1] + i), load(rows[2] + i), load(rows[3] + i),
                                load(rows[4] + i)};
        store(out + i, taps.blur(src));
    }
    // The tail needs all five row pointers advanced by the same i, or the taps would mix different
    // columns.
    const Byte* const rest[5] = {rows[0] + i, rows[1] + i, rows[2] + i, rows[3] + i, rows[4] + i};
    GlowSteps::forTier(GlowSteps::Tier::Plain).blurColumn(rest, out + i, bytes - i);
}

void weighRow(const Byte* in, Byte* out, int bytes, int factor, int doublings) {
    const __m128i zero = _mm_setzero_si128(), weight = _mm_set1_epi16(short(factor));
    // Seven doublings is the ceiling: 255 << 7 = 32640 still fits the signed lanes the pack reads,
    // while 255 << 8 would count as negative and pack to 0.
    const __m128i shift = _mm_cvtsi32_si128(doublings);
    int i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = load(in + i);
        // At most 255 << 7 in a lane: the pack saturates what passes 255.
        const __m128i low = _mm_sll_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), weight)), shift);
        const __m128i high =
            _mm_sll_epi16(div255(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), weight)), shift);
        store(out + i, _mm_packus_epi16(low, high));
    }
    GlowSteps::forTier(GlowSteps::Tier::Plain).weighRow(in + i, out + i, bytes - i, factor, doublings);
}

// Each step turns one level pixel into four output pixels, 16 bytes: the first two mix it with the
// pixel before, the last two with the pixel after. A pixel of 64 between black ones, in both rows,
// adds 40, 56, 56 and 40.
void enlargeAddRow(const Byte* upper, const Byte* lower, int upperEighths, const Byte* under, Byte* out,
                   int levelPixels) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperWeight = _mm_set1_epi16(short(upperEighths)),
                  lowerWeight = _mm_set1_epi16(short(8 - upperEighths));
    // Lanes 0-3 the first output pixel of a pair, 4-7 the second (kEnlargeEighths).
    const __m128i firstLeft = _mm_setr_epi16(3, 3, 3, 3, 1, 1, 1, 1),
                  firstRight = _mm_setr_epi16(5, 5, 5, 5, 7, 7, 7, 7);
    const __m128i secondLeft = _mm_setr_epi16(7, 7, 7, 7, 5, 5, 5, 5),
                  secondRight = _mm_setr_epi16(1, 1, 1, 1, 3, 3, 3, 3);
    const __m128i half = _mm_set1_epi16(32);
    // Two neighbouring pixels' columns, upper and lower mixed: at most 8 x 255 a lane.
    auto columns = [&](int p) {
        // Loads 8 bytes, pixels p and p + 1, so p + 1 must lie inside the row.
        const __m128i n =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(upper + 4 * p)), zero);
        const __m128i f =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lower + 4 * p)), zero);
        return _mm_add_epi16(_mm_mullo_epi16(n, upperWeight), _mm_mullo_epi16(f, lowerWeight));
    };
    // Pixel 0 has no left neighbour to load, so enlargePixel does it, using the pixel itself
    // instead.
    if (levelPixels > 0)
        glowmath::enlargePixel(upper, lower, upperEighths, under, out, levelPixels, 0);
    int i = 1;
    // Stops before the last pixel, because columns(i) also reads pixel i + 1.
    for (; i + 1 < levelPixels; ++i) {
        const __m128i before = columns(i - 1), after = columns(i); // (i-1, i) and (i, i+1)
        // Doubling one 64-bit half puts the same level pixel under both output pixels' weights.
        const __m128i first = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(before, before), firstLeft),
                                            _mm_mullo_epi16(_mm_unpackhi_epi64(before, before), firstRight));
        const __m128i second = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi64(after, after), secondLeft),
                                             _mm_mullo_epi16(_mm_unpackhi_epi64(after, after), secondRight));
        // The row and column eighths multiply to 64ths, hence the shift by 6 with 32 added to
        // round. The largest sum, 64 x 255 + 32 = 16352, fits a signed lane.
        const __m128i light = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(first, half), 6),
                                               _mm_srli_epi16(_mm_add_epi16(second, half), 6));
        store(out + 16 * i, _mm_adds_epu8(load(under + 16 * i), light));
    }
    // Takes the last pixel, whose right neighbour is clamped to itself; a one-pixel row was
    // finished above and skips this.
    for (; i < levelPixels; ++i)
        glowmath::enlargePixel(upper, lower, upperEighths, under, out, levelPixels, i);
}

} // namespace

extern const GlowSteps kGlowStepsSse2 = {halveRow, blurRow, blurColumn, weighRow, enlargeAddRow};
#endif

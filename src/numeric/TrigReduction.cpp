#include "numeric/TrigReduction.h"

#include <cmath>
#include <cstdint>

namespace {

// 2/pi in 32-bit words, the most significant first (tools/trigtables prints them from MPFR).
const std::uint32_t kTwoOverPi[40] = {
    0xa2f9836eu, 0x4e441529u, 0xfc2757d1u, 0xf534ddc0u, 0xdb629599u, 0x3c439041u, 0xfe5163abu, 0xdebbc561u,
    0xb7246e3au, 0x424dd2e0u, 0x06492eeau, 0x09d1921cu, 0xfe1deb1cu, 0xb129a73eu, 0xe88235f5u, 0x2ebb4484u,
    0xe99c7026u, 0xb45f7e41u, 0x3991d639u, 0x835339f4u, 0x9c845f8bu, 0xbdf9283bu, 0x1ff897ffu, 0xde05980fu,
    0xef2f118bu, 0x5a0a6d1fu, 0x6d367ecfu, 0x27cb09b7u, 0x4f463f66u, 0x9e5fea2du, 0x7527bac7u, 0xebe5f17bu,
    0x3d0739f7u, 0x8a5292eau, 0x6bfb5fb1u, 0x1f8d5d08u, 0x56033046u, 0xfc7b6babu, 0xf0cfbc20u, 0x9af4361du,
};

// pi/2 in three parts of 33 bits or fewer, so k times each is exact for k below 2^20, and the rest.
const double kHalfPi1 = 0x1.921fb544p+0;
const double kHalfPi2 = 0x1.0b4611a6p-34;
const double kHalfPi3 = 0x1.3198a2ep-69;
const double kHalfPi4 = 0x1.b839a252049c1p-104;
const DoubleDouble kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
const double kTwoOverPiDouble = 0x1.45f306dc9c883p-1;

const double kQuarterPi = 0x1.921fb54442d18p-1;
const double kCodyWaiteLimit = 1.6e6; // below this the turn count stays under 2^20
// Below this, the three-part subtraction has cancelled too many bits for 2^-100 relative.
const double kCancelledTooFar = 0x1p-30;

QuarterTurns codyWaite(double x) {
    const double k = std::floor(x * kTwoOverPiDouble + 0.5);
    // x - k * part1 is exact (the two are within a factor of two), so are the products.
    DoubleDouble r = DoubleDouble::sum(x - k * kHalfPi1, -k * kHalfPi2);
    r = r + (-k * kHalfPi3);
    r = r + (-k * kHalfPi4);
    return {int(static_cast<std::int64_t>(k) & 3), r};
}

// Bits [low, low + 64) of a little-endian array of 32-bit words; bits outside it read as zero.
std::uint64_t bitsAt(const std::uint32_t* words, int count, int low) {
    const int w = low >= 0 ? low / 32 : -((31 - low) / 32);
    const int shift = low - 32 * w;
    auto word = [&](int i) -> std::uint64_t { return i >= 0 && i < count ? words[i] : 0; };
    const std::uint64_t bottom = word(w) | (word(w + 1) << 32);
    const std::uint64_t top = word(w + 2);
    return (bottom >> shift) | (shift ? top << (64 - shift) : 0);
}

// A 192-bit fraction (three words, the most significant first) times 2^-192 as a double-double.
DoubleDouble fractionToDouble(std::uint64_t f0, std::uint64_t f1, std::uint64_t f2) {
    int scale = -192;
    while (f0 == 0 && (f1 | f2) != 0) { // whole words of leading zeros: only for results below 2^-64
        f0 = f1, f1 = f2, f2 = 0;
        scale -= 64;
    }
    if (f0 == 0)
        return {0, 0};
    int lead = 0;
    while (!(f0 >> 63))
        ++lead, f0 <<= 1;
    if (lead) {
        f0 |= f1 >> (64 - lead);
        f1 = (f1 << lead) | (f2 >> (64 - lead));
        f2 <<= lead;
    }
    scale -= lead;
    // Three pieces of 53 bits each, exact as doubles.
    const double a = std::ldexp(double(f0 >> 11), scale + 128 + 11);
    const double b = std::ldexp(double(((f0 & 0x7FF) << 42) | (f1 >> 22)), scale + 128 + 11 - 53);
    const double c = std::ldexp(double(((f1 & 0x3FFFFF) << 31) | (f2 >> 33)), scale + 128 + 11 - 106);
    return DoubleDouble::quickSum(a, b) + c;
}

// Payne and Hanek's reduction: x * 2/pi from the bits of 2/pi that matter for this exponent,
// in integer arithmetic, so any double reduces with the same relative accuracy.
QuarterTurns payneHanek(double x) {
    int exponent = 0;
    const double m = std::frexp(x, &exponent);
    const std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(m, 53));
    const int e = exponent - 53; // x = mantissa * 2^e
    // Words before `first` only add multiples of 2^32 quarter turns: they cannot change the quadrant.
    const int first = e > 34 ? (e - 34) / 32 : 0;
    const int n = 10;        // 320 bits of 2/pi past `first`: 190 and more below the binary point
    std::uint32_t window[n]; // little-endian
    for (int j = 0; j < n; ++j)
        window[j] = kTwoOverPi[first + n - 1 - j];
    std::uint32_t product[n + 2] = {};
    const std::uint64_t limbs[2] = {mantissa & 0xFFFFFFFFu, mantissa >> 32};
    for (int i = 0; i < 2; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < n; ++j) { // at most (2^32 - 1)^2 + 2 (2^32 - 1): no overflow
            const std::uint64_t cur = limbs[i] * window[j] + product[i + j] + carry;
            product[i + j] = std::uint32_t(cur);
            carry = cur >> 32;
        }
        product[i + n] = std::uint32_t(carry);
    }
    // The binary point sits `point` bits above the product's least significant bit.
    const int point = 32 * (first + n) - e;
    int quadrant = int(bitsAt(product, n + 2, point) & 3);
    std::uint64_t f0 = bitsAt(product, n + 2, point - 64);
    std::uint64_t f1 = bitsAt(product, n + 2, point - 128);
    std::uint64_t f2 = bitsAt(product, n + 2, point - 192);
    bool negative = false;
    if (f0 >> 63) { // past half a quarter turn: one more turn, and the rest counted back from it
        quadrant = (quadrant + 1) & 3;
        negative = true;
        f2 = ~f2 + 1;
        f1 = ~f1 + (f2 == 0 ? 1 : 0);
        f0 = ~f0 + ((f2 | f1) == 0 ? 1 : 0);
    }
    DoubleDouble r = fractionToDouble(f0, f1, f2) * kHalfPi;
    return {quadrant, negative ? -r : r};
}

} // namespace

QuarterTurns reduceQuarterTurns(double x) {
    if (x <= kQuarterPi)
        return {0, {x, 0}};
    if (x < kCodyWaiteLimit) {
        QuarterTurns t = codyWaite(x);
        if (std::fabs(t.r.hi) >= kCancelledTooFar)
            return t;
    }
    return payneHanek(x);
}

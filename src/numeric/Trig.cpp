// Index: the constants (pi in double-double, the sine, cosine and arc tangent series, the error
// bounds); the double-double evaluation (series, sinOrCos, fromQuadrant) and the checks that a
// fast result rounds safely; the fast paths for float and double (sinOrCosFast, sinOrCosFloat,
// atanFast) with their accurate fall-backs (atanAccurate, arrange*); atan2's special cases
// (bothZeroOrInfinite, tinyQuotient); then the public trig::sin, cos and atan2, float and double.
#include "numeric/Trig.h"

#include "numeric/DoubleDouble.h"
#include "numeric/TrigReduction.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Each function takes a fast path first, with a proven bound on its error, and keeps its answer
// only if the whole interval the bound allows rounds to the same result; otherwise (about one call
// in a hundred for doubles, almost never for floats) it evaluates again in double-double.
// The constants come from tools/trigtables (MPFR).
namespace {

const DoubleDouble kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
const DoubleDouble kHalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
const double kThreeQuarterPi = 0x1.2d97c7f3321d2p+1; // correctly rounded, for atan2 of two infinities

// sin r = r * sum of kSinSeries[i] * r^2i, cos r = sum of kCosSeries[i] * r^2i: (-1)^i / (2i+1)!
// and (-1)^i / (2i)!. Fifteen terms leave out less than 2^-106 for |r| <= pi/4.
const int kSeriesTerms = 15;
const DoubleDouble kSinSeries[kSeriesTerms] = {
    {0x1p+0, 0x0p+0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};
const DoubleDouble kCosSeries[kSeriesTerms] = {
    {0x1p+0, 0x0p+0},
    {-0x1p-1, 0x0p+0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd1654p-143},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
};

// atan v = v * sum of (-1)^i v^2i / (2i+1); twelve terms leave out less than 2^-115 for |v| <= 1/32.
const int kAtanTerms = 12;
const DoubleDouble kAtanSeries[kAtanTerms] = {
    {0x1p+0, 0x0p+0},
    {-0x1.5555555555555p-2, -0x1.5555555555555p-56},
    {0x1.999999999999ap-3, -0x1.999999999999ap-57},
    {-0x1.2492492492492p-3, -0x1.2492492492492p-57},
    {0x1.c71c71c71c71cp-4, 0x1.c71c71c71c71cp-58},
    {-0x1.745d1745d1746p-4, 0x1.745d1745d1746p-59},
    {0x1.3b13b13b13b14p-4, -0x1.3b13b13b13b14p-58},
    {-0x1.1111111111111p-4, -0x1.1111111111111p-60},
    {0x1.e1e1e1e1e1e1ep-5, 0x1.e1e1e1e1e1e1ep-61},
    {-0x1.af286bca1af28p-5, -0x1.af286bca1af28p-59},
    {0x1.8618618618618p-5, 0x1.8618618618618p-59},
    {-0x1.642c8590b2164p-5, -0x1.642c8590b2164p-60},
};

// atan(i/16), i = 0..16: the arc tangent starts from the nearest sixteenth.
const DoubleDouble kAtanSixteenths[17] = {
    {0x0p+0, 0x0p+0},
    {0x1.ff55bb72cfdeap-5, -0x1.c934d86d23f1dp-60},
    {0x1.fd5ba9aac2f6ep-4, -0x1.cd37686760c17p-59},
    {0x1.7b97b4bce5b02p-3, 0x1.347b0b4f881cap-58},
    {0x1.f5b75f92c80ddp-3, 0x1.8ab6e3cf7afbdp-57},
    {0x1.362773707ebccp-2, -0x1.963a544b672d8p-57},
    {0x1.6f61941e4def1p-2, -0x1.c63aae6f6e918p-56},
    {0x1.a64eec3cc23fdp-2, -0x1.24dec1b50b7ffp-56},
    {0x1.dac670561bb4fp-2, 0x1.a2b7f222f65e2p-56},
    {0x1.0657e94db30dp-1, -0x1.d5b495f6349e6p-56},
    {0x1.1e00babdefeb4p-1, -0x1.928df287a668fp-58},
    {0x1.345f01cce37bbp-1, 0x1.1021137c71102p-55},
    {0x1.4978fa3269ee1p-1, 0x1.2419a87f2a458p-56},
    {0x1.5d58987169b18p-1, 0x1.0028e4bc5e7cap-57},
    {0x1.700a7c5784634p-1, -0x1.8c34d25aadef6p-56},
    {0x1.819d0b7158a4dp-1, -0x1.bf76229d3b917p-56},
    {0x1.921fb54442d18p-1, 0x1.1a62633145c07p-55},
};

// Relative error bounds, each a little over what the analysis in the comments below allows.
const double kFastDoubleBound = 0x1p-60;
const double kAccurateBound = 0x1p-96;
const double kFloatBound = 0x1p-46;

// Sum of series[i] * z^i: the first `exactTerms` in double-double, the small rest in double.
DoubleDouble series(const DoubleDouble* s, int terms, int exactTerms, const DoubleDouble& z) {
    double tail = s[terms - 1].hi;
    for (int i = terms - 2; i >= exactTerms; --i)
        tail = tail * z.hi + s[i].hi;
    DoubleDouble sum = {tail, 0};
    for (int i = exactTerms - 1; i >= 0; --i)
        sum = sum * z + s[i];
    return sum;
}

// sin r (or cos r when `cosine`) for |r| <= pi/4. The fast variant keeps three terms in
// double-double: the rest is below r^6 / 720 and its few rounding errors stay under 2^-62.
DoubleDouble sinOrCos(const DoubleDouble& r, bool cosine, bool accurate) {
    const DoubleDouble z = r * r;
    const int exact = accurate ? kSeriesTerms : 3;
    const int terms = accurate ? kSeriesTerms : 12;
    if (cosine)
        return series(kCosSeries, terms, exact, z);
    return series(kSinSeries, terms, exact, z) * r;
}

// The quadrant's sine (shift 0) or cosine (shift 1) of what the reduction left.
DoubleDouble fromQuadrant(const QuarterTurns& t, int shift, bool accurate) {
    const int q = (t.quadrant + shift) & 3;
    const DoubleDouble v = sinOrCos(t.r, q & 1, accurate);
    return q & 2 ? -v : v;
}

// The double nearest to v when every value within `bound` (relative) of v rounds alike.
bool roundsSafely(const DoubleDouble& v, double bound, double& out) {
    const double e = std::fabs(v.hi) * bound;
    const double below = v.hi + (v.lo - e), above = v.hi + (v.lo + e);
    out = below;
    return below == above;
}

double sinOrCosDouble(double x, int shift) {
    const QuarterTurns t = reduceQuarterTurns(std::fabs(x));
    double out;
    if (roundsSafely(fromQuadrant(t, shift, false), kFastDoubleBound, out))
        return out;
    roundsSafely(fromQuadrant(t, shift, true), kAccurateBound, out);
    return out;
}

// The float nearest to hi + lo: hi decides, unless hi lies exactly halfway between two floats.
float nearestFloat(double hi, double lo) {
    const float f = float(hi);
    if (double(f) == hi || lo == 0)
        return f;
    const float other = std::nextafter(f, double(f) > hi ? -std::numeric_limits<float>::infinity()
                                                         : std::numeric_limits<float>::infinity());
    if ((double(f) + double(other)) * 0.5 != hi)
        return f; // hi not halfway: within lo of it is not either
    const bool upward = lo > 0;
    return (double(other) > double(f)) == upward ? other : f;
}

// The float nearest to v (double) when all of v's error interval rounds alike.
bool floatRoundsSafely(double v, double bound, float& out) {
    const double e = std::fabs(v) * bound;
    out = float(v - e);
    return out == float(v + e);
}

// Float sine or cosine evaluated in double: Taylor terms to r^20 and a rounded reduction keep the
// error under 2^-50 of the result, far inside the float's rounding margin.
double sinOrCosFast(const QuarterTurns& t, int shift) {
    const int q = (t.quadrant + shift) & 3;
    const double r = t.r.hi, z = r * r;
    double v;
    if (q & 1) {
        double c = kCosSeries[10].hi;
        for (int i = 9; i >= 2; --i)
            c = c * z + kCosSeries[i].hi;
        v = 1.0 + (z * (-0.5 + z * c) - r * t.r.lo);
    } else {
        double s = kSinSeries[9].hi;
        for (int i = 8; i >= 1; --i)
            s = s * z + kSinSeries[i].hi;
        v = r + (t.r.lo + r * z * s);
    }
    return q & 2 ? -v : v;
}

float sinOrCosFloat(float x, int shift) {
    const QuarterTurns t = reduceQuarterTurns(std::fabs(double(x)));
    float out;
    if (floatRoundsSafely(sinOrCosFast(t, shift), kFloatBound, out))
        return out;
    const DoubleDouble v = fromQuadrant(t, shift, true);
    return nearestFloat(v.hi, v.lo);
}

// atan(u) for 0 <= u <= 1 in double: from the nearest sixteenth c, atan u = atan c + atan v with
// v = (u - c) / (1 + u c), |v| <= 1/32. Relative error under 2^-50.
double atanFast(double u) {
    const int i = int(u * 16 + 0.5);
    const double c = i * 0.0625;
    const double v = i ? (u - c) / (1 + u * c) : u;
    const double z = v * v;
    double s = kAtanSeries[6].hi;
    for (int k = 5; k >= 1; --k)
        s = s * z + kAtanSeries[k].hi;
    return kAtanSixteenths[i].hi + (kAtanSixteenths[i].lo + (v + v * z * s));
}

DoubleDouble atanAccurate(const DoubleDouble& u) {
    const int i = int(u.hi * 16 + 0.5);
    const double c = i * 0.0625;
    const DoubleDouble v = i ? (u + (-c)) / (u * c + 1.0) : u;
    return kAtanSixteenths[i] + series(kAtanSeries, kAtanTerms, kAtanTerms, v * v) * v;
}

// The angle of (b, a) with a, b >= 0 from atan of the smaller over the larger, then the
// quarter and half turns: pi/2 - atan, pi - atan.
double arrangeFast(double atanOfRatio, bool swapped, bool xNegative) {
    double v = atanOfRatio;
    if (swapped)
        v = kHalfPi.hi + (kHalfPi.lo - v);
    if (xNegative)
        v = kPi.hi + (kPi.lo - v);
    return v;
}

DoubleDouble arrangeAccurate(DoubleDouble v, bool swapped, bool xNegative) {
    if (swapped)
        v = kHalfPi - v;
    if (xNegative)
        v = kPi - v;
    return v;
}

bool bothZeroOrInfinite(double y, double x, double& out) {
    const bool yInf = std::isinf(y), xInf = std::isinf(x);
    if (!(y == 0 || x == 0 || yInf || xInf))
        return false;
    double v;
    if (yInf && xInf)
        v = std::signbit(x) ? kThreeQuarterPi : kHalfPi.hi / 2;
    else if (yInf || x == 0)
        v = y == 0 && x == 0 ? (std::signbit(x) ? kPi.hi : 0) : kHalfPi.hi;
    else
        v = std::signbit(x) ? kPi.hi : 0; // y == 0 or x infinite
    out = std::copysign(v, y);
    return true;
}

// a / b for a far below b (under 2^-60 of it), which is atan(a / b) to a relative 2^-120: the
// division's own rounding is right except where the quotient lands exactly halfway between two
// subnormals, where atan, a hair smaller, rounds toward zero. eb: b's exponent (frexp).
double tinyQuotient(double a, double b, int eb) {
    const double q = a / b;
    if (q >= 0x1p-1022)
        return q; // a normal quotient is never exactly halfway (odd 54-bit products)
    // On the subnormal grid, counted in units of 2^-1074, with b brought into [1/2, 1): the
    // quotient scaled up by 2^600 stays normal and its remainder is exact.
    const double a600 = std::ldexp(a, 600 - eb), b1 = std::ldexp(b, -eb);
    if (a600 < 0x1p-900)
        return 0; // below a quarter of the smallest subnormal
    const double big = a600 / b1;
    const DoubleDouble back = DoubleDouble::product(big, b1);
    const double remainder = (a600 - back.hi) - back.lo; // exact: the two agree to the last bits
    const double units = std::ldexp(big, 474);           // the quotient in units of 2^-1074, < 2^52
    const double whole = std::floor(units), fraction = units - whole;
    const bool up = fraction > 0.5 || (fraction == 0.5 && remainder > 0);
    return std::ldexp(whole + (up ? 1 : 0), -1074);
}

} // namespace

namespace trig {

float sin(float x) {
    if (!std::isfinite(x))
        return x - x;
    if (std::fabs(x) < 0x1p-12f)
        return x; // x - x^3/6 is within a quarter unit of x
    const float v = sinOrCosFloat(x, 0);
    return x < 0 ? -v : v;
}

float cos(float x) {
    if (!std::isfinite(x))
        return x - x;
    if (std::fabs(x) < 0x1p-12f)
        return 1.0f;
    return sinOrCosFloat(x, 1);
}

double sin(double x) {
    if (!std::isfinite(x))
        return x - x;
    if (std::fabs(x) < 0x1p-26)
        return x;
    const double v = sinOrCosDouble(x, 0);
    return x < 0 ? -v : v;
}

double cos(double x) {
    if (!std::isfinite(x))
        return x - x;
    if (std::fabs(x) < 0x1p-27)
        return 1.0;
    return sinOrCosDouble(x, 1);
}

float atan2(float y, float x) {
    if (std::isnan(y) || std::isnan(x))
        return y + x;
    double special;
    if (bothZeroOrInfinite(y, x, special))
        return float(special);
    const double a = std::fabs(double(y)), b = std::fabs(double(x));
    const bool swapped = a > b;
    // Floats' quotients never overflow or underflow in double.
    const double u = swapped ? b / a : a / b;
    float out;
    if (floatRoundsSafely(arrangeFast(atanFast(u), swapped, x < 0), kFloatBound, out))
        return y < 0 ? -out : out;
    const DoubleDouble exact = DoubleDouble{swapped ? b : a, 0} / DoubleDouble{swapped ? a : b, 0};
    DoubleDouble v = arrangeAccurate(atanAccurate(exact), swapped, x < 0);
    // A tiny quotient that lies exactly halfway between two floats: atan is a hair smaller.
    if (v.lo == 0 && std::fabs(v.hi) < 0x1p-40)
        v.lo = -v.hi * 0x1p-60;
    const float f = nearestFloat(v.hi, v.lo);
    return y < 0 ? -f : f;
}

double atan2(double y, double x) {
    if (std::isnan(y) || std::isnan(x))
        return y + x;
    double special;
    if (bothZeroOrInfinite(y, x, special))
        return special;
    double a = std::fabs(y), b = std::fabs(x);
    const bool swapped = a > b;
    int ea = 0, eb = 0;
    std::frexp(a, &ea);
    std::frexp(b, &eb);
    if (std::abs(ea - eb) > 60) { // atan2 is the quotient itself, or pi/2 or pi less a hair
        const double v = swapped ? kHalfPi.hi : x < 0 ? kPi.hi : tinyQuotient(a, b, eb);
        return std::copysign(v, y);
    }
    // The same power of two on both keeps the quotient and the products in the normal range.
    const int e = std::max(ea, eb);
    a = std::ldexp(a, -e), b = std::ldexp(b, -e);
    const DoubleDouble u = DoubleDouble{swapped ? b : a, 0} / DoubleDouble{swapped ? a : b, 0};
    double out;
    roundsSafely(arrangeAccurate(atanAccurate(u), swapped, x < 0), kAccurateBound, out);
    return std::copysign(out, y);
}

} // namespace trig

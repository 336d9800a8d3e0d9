/*
 * Holds the sine, cosine and arc tangent of trig, in float and double, to the correctly rounded
 * result, bit for bit. checkFloat and checkDouble compute a value with trig and the same value
 * with MPFR, then hand both to a Mismatches, which counts the differences and keeps the first few
 * as text. A test runs its whole set of inputs before it expects a count of zero, so one failure
 * shows several misses. The inputs go from format extremes and known hard cases to seeded random
 * samples. Special values are checked against a fixed table instead.
 */
#include "numeric/Trig.h"

#include "numeric/MpfrReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

// The argument type selects the overload, so float arguments reach trig's float functions and
// doubles the double ones. For atan2, a is y and b is x; sine and cosine ignore b.
float ours(TrigFunction f, float a, float b) {
    return f == TrigFunction::Sin ? trig::sin(a) : f == TrigFunction::Cos ? trig::cos(a) : trig::atan2(a, b);
}
double ours(TrigFunction f, double a, double b) {
    return f == TrigFunction::Sin ? trig::sin(a) : f == TrigFunction::Cos ? trig::cos(a) : trig::atan2(a, b);
}

// Same bits, or both NaN: a sign of zero counts.
bool sameResult(double got, double want) {
    // NaN compares unequal to itself, so it needs its own rule: two NaNs match, and one alone is a
    // miss.
    if (std::isnan(got) || std::isnan(want))
        return std::isnan(got) && std::isnan(want);
    // 0.0 == -0.0 is true, so the sign bit is compared as well.
    return got == want && std::signbit(got) == std::signbit(want);
}

// Every case compared with MPFR; the first few misses are listed with their inputs in hex.
class Mismatches {
  public:
    // Floats arrive here widened to double, which is exact, so the comparison loses nothing.
    // Beyond eight misses only the count grows, which keeps the failure message readable.
    void check(TrigFunction f, double a, double b, double got, double want) {
        ++checked;
        if (sameResult(got, want))
            return;
        if (++count <= 8)
            text << trigName(f) << "(" << std::hexfloat << a << (f == TrigFunction::Atan2 ? ", " : "")
                 << (f == TrigFunction::Atan2 ? b : 0.0) << "): got " << got << ", want " << want << "\n";
    }
    int count = 0;
    // Counts matches as well as misses, so a failure message can show how large the sample was.
    long checked = 0;
    std::ostringstream text;
};

void checkFloat(Mismatches& m, TrigFunction f, float a, float b = 1) {
    m.check(f, a, b, ours(f, a, b), mpfrref::nearestFloat(f, a, b));
}
void checkDouble(Mismatches& m, TrigFunction f, double a, double b = 1) {
    m.check(f, a, b, ours(f, a, b), mpfrref::nearestDouble(f, a, b));
}

// Copies the bits instead of converting the number, so any pattern can come out: subnormals,
// infinities and NaNs included.
float floatFromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
double doubleFromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

const TrigFunction kAll[] = {TrigFunction::Sin, TrigFunction::Cos, TrigFunction::Atan2};

} // namespace

// The game relies on some of these directly: atan2(0, 0) = 0 turns a still ship to the right.
TEST(Trig, SpecialValuesMatchTheCLibraryRules) {
    struct Case {
        const char* name;
        double y, x;
        double sinY, cosY, atan2YX; // what every conforming C library returns
    };
    // Dividing by 2 and 4 is exact in binary, so half and quarter are the correctly rounded values
    // too.
    const double pi = 0x1.921fb54442d18p+1, half = pi / 2, quarter = pi / 4;
    const Case cases[] = {
        {"+0, +0", 0.0, 0.0, 0.0, 1, 0.0},
        {"-0, +0", -0.0, 0.0, -0.0, 1, -0.0},
        {"+0, -0", 0.0, -0.0, 0.0, 1, pi},
        {"-0, -0", -0.0, -0.0, -0.0, 1, -pi},
        {"+0, negative x", 0.0, -3, 0.0, 1, pi},
        {"-0, negative x", -0.0, -3, -0.0, 1, -pi},
        {"+inf, +inf", kInf, kInf, kNan, kNan, quarter},
        {"-inf, -inf", -kInf, -kInf, kNan, kNan, -0x1.2d97c7f3321d2p+1},
        {"+inf, finite x", kInf, -2, kNan, kNan, half},
        {"finite y, +inf", 5, kInf, std::sin(5.0), std::cos(5.0), 0.0},
        {"-5, -inf", -5, -kInf, std::sin(-5.0), std::cos(-5.0), -pi},
        {"positive y, zero x", 2, -0.0, std::sin(2.0), std::cos(2.0), half},
        {"NaN, 1", kNan, 1, kNan, kNan, kNan},
        {"1, NaN", 1, kNan, std::sin(1.0), std::cos(1.0), kNan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sameResult(trig::atan2(c.y, c.x), c.atan2YX)) << std::hexfloat << trig::atan2(c.y, c.x);
        // The expected float is the table's double narrowed to float.
        EXPECT_TRUE(sameResult(trig::atan2(float(c.y), float(c.x)), float(c.atan2YX)))
            << std::hexfloat << trig::atan2(float(c.y), float(c.x));
        // Rows with an ordinary y take their sine and cosine from the standard library, which need
        // not round correctly, so they serve atan2 only. The row with y = 5, for example, skips
        // these four checks.
        if (std::isinf(c.y) || std::isnan(c.y) || c.y == 0) {
            EXPECT_TRUE(sameResult(trig::sin(c.y), c.sinY));
            EXPECT_TRUE(sameResult(trig::cos(c.y), c.cosY));
            EXPECT_TRUE(sameResult(trig::sin(float(c.y)), float(c.sinY)));
            EXPECT_TRUE(sameResult(trig::cos(float(c.y)), float(c.cosY)));
        }
    }
}

// The extremes of each format, in both signs, against MPFR.
TEST(Trig, ExtremeArgumentsAreCorrectlyRounded) {
    // Among them are the smallest subnormal (2^-1074), the smallest normal (2^-1022), the largest
    // finite double and the two doubles around pi/4.
    const double doubles[] = {0x1p-1074,
                              0x1p-1022,
                              0x1.fffffffffffffp-27,
                              0x1p-26,
                              0x1p-27,
                              0x1.8p-27,
                              0x1.921fb54442d18p-1,
                              0x1.921fb54442d19p-1,
                              1.6e6,
                              0x1p20,
                              0x1p52,
                              0x1p53,
                              0x1.fffffffffffffp+1023,
                              0x1p+1023,
                              0x1.6ac5b262ca1ffp+849,
                              6381956970095103.0 * 0x1p797};
    const float floats[] = {0x1p-149f, 0x1p-126f,        0x1.fffffep-13f, 0x1p-12f, 0x1.921fb6p-1f,
                            0x1p24f,   0x1.fffffep+127f, 0x1p+127f,       1.6e6f,   1.7e6f};
    Mismatches m;
    for (TrigFunction f : kAll)
        for (int sign : {1, -1}) {
            // For atan2 the extreme is y over a tiny x, so the quotient itself can leave the
            // format: 2^1023 / 2^-1000 = 2^2023 overflows a double, yet the angle is still close
            // to pi/2.
            for (double d : doubles)
                checkDouble(m, f, sign * d, f == TrigFunction::Atan2 ? 0x1p-1000 : 1);
            // Now the extreme is the x of atan2, with y held at 1.5.
            for (double d : doubles)
                checkDouble(m, f, 1.5, sign * d);
            for (float v : floats)
                checkFloat(m, f, sign * v, f == TrigFunction::Atan2 ? 0x1p-140f : 1);
            for (float v : floats)
                checkFloat(m, f, 1.5f, sign * v);
        }
    // Tiny quotients, some exactly halfway between two subnormals: atan, a hair smaller, rounds down.
    for (double y : {0x1p-1074, 0x3p-1074, 0x5p-1074, 0x1.0000000000001p-1022, 0x1.8p-1000, 0x3p-1000})
        for (double x : {2.0, 4.0, 0x1p+52, 3.0, 0x1p+75})
            for (int sign : {1, -1})
                checkDouble(m, TrigFunction::Atan2, sign * y, x);
    // With y = 3 * 2^-149 and x = 2 the quotient is 1.5 times the smallest subnormal. Rounding
    // that tie to even would give 2 units, but the arc tangent lies just below it, so the right
    // answer is 1 unit.
    for (float y : {0x1p-149f, 0x3p-149f, 0x5p-149f, 0x1.000002p-126f, 0x3p-130f})
        for (float x : {2.0f, 4.0f, 0x1p+23f, 3.0f, 0x1p+80f})
            for (int sign : {1, -1})
                checkFloat(m, TrigFunction::Atan2, sign * y, x);
    EXPECT_EQ(0, m.count) << m.text.str();
}

// The floats whose sine or cosine lies closest to a rounding boundary (found by make trig-check,
// within 2e-9 ulp of a midpoint): far inside the fast path's margin, so they take the careful one.
TEST(Trig, FloatsClosestToARoundingBoundaryAreCorrectlyRounded) {
    struct Case {
        TrigFunction f;
        float x;
    };
    const Case cases[] = {{TrigFunction::Sin, 0x1.33333p+13f},
                          {TrigFunction::Sin, 0x1.e35bc6p+7f},
                          {TrigFunction::Cos, 0x1.20ffccp-7f},
                          {TrigFunction::Cos, 0x1.4555p+51f},
                          {TrigFunction::Cos, 0x1p-12f}};
    Mismatches m;
    for (const Case& c : cases)
        for (int sign : {1, -1})
            checkFloat(m, c.f, sign * c.x);
    EXPECT_EQ(0, m.count) << m.text.str();
}

// The reduction's hardest inputs: the doubles and floats nearest to multiples of pi/2, where the
// remainder keeps only the bits far down in pi.
TEST(Trig, ArgumentsNearMultiplesOfHalfPiAreCorrectlyRounded) {
    mpfr_t halfPi, k;
    // 300 bits leave far more than a double's 53, so k is precise enough to find the double
    // nearest to a large multiple.
    mpfr_init2(halfPi, 300);
    mpfr_init2(k, 300);
    mpfr_const_pi(halfPi, MPFR_RNDN);
    mpfr_div_2ui(halfPi, halfPi, 1, MPFR_RNDN);
    Mismatches m;
    long turns = 1;
    for (int i = 0; i < 1500; ++i) {
        turns = i < 500 ? i + 1 : turns * 1.037 + 1; // every one up to 500, then spreading up to ~10^27
        // Above 2^53 the conversion to double may round turns, but only to another whole number,
        // so k is still a multiple of pi/2.
        mpfr_mul_d(k, halfPi, double(turns), MPFR_RNDN);
        const double nearest = mpfr_get_d(k, MPFR_RNDN);
        const float nearestF = mpfr_get_flt(k, MPFR_RNDN);
        // The neighbours on both sides are tried too, so the remainder is seen with either sign.
        for (double d : {nearest, std::nextafter(nearest, 0.0), std::nextafter(nearest, kInf)}) {
            checkDouble(m, TrigFunction::Sin, d);
            checkDouble(m, TrigFunction::Cos, d);
        }
        if (std::isfinite(nearestF)) {
            checkFloat(m, TrigFunction::Sin, nearestF);
            checkFloat(m, TrigFunction::Cos, nearestF);
        }
        // Stops the growth past 2^61, while turns still fits a 64-bit long.
        if (turns > (1L << 62) / 2)
            break;
    }
    mpfr_clear(halfPi);
    mpfr_clear(k);
    EXPECT_EQ(0, m.count) << m.checked << " checked\n" << m.text.str();
}

// Random inputs over every exponent (random bit patterns) and over the game's own ranges.
TEST(Trig, FloatSampleIsCorrectlyRounded) {
    // A fixed seed makes a run repeatable. The engine's sequence is set by the C++ standard, but
    // the values the distributions make from it may differ between standard libraries.
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> screen(-1500, 1500), turn(-7, 7);
    Mismatches m;
    for (int i = 0; i < 60000; ++i) {
        // Random bits may well be NaN or infinity; sameResult then expects NaN on both sides where
        // the function has no value. The second input alternates between small angles, a little
        // over one turn each way, and screen distances.
        const float bits = floatFromBits(random()), game = i % 2 ? screen(random) : turn(random);
        for (TrigFunction f : {TrigFunction::Sin, TrigFunction::Cos}) {
            checkFloat(m, f, bits);
            checkFloat(m, f, game);
        }
        checkFloat(m, TrigFunction::Atan2, bits, floatFromBits(random()));
        checkFloat(m, TrigFunction::Atan2, screen(random), screen(random));
        // Whole numbers, with x cut down to -7 to 7, so that zero x and simple ratios come up
        // often.
        checkFloat(m, TrigFunction::Atan2, float(int(screen(random))), float(int(screen(random)) % 8));
    }
    EXPECT_EQ(0, m.count) << m.checked << " checked\n" << m.text.str();
}

// Doubles, with a guard that the sample really reaches results close to a rounding boundary,
// which the fast path must hand over to the double-double one.
TEST(Trig, DoubleSampleIsCorrectlyRoundedNearRoundingBoundariesToo) {
    std::mt19937_64 random(1215);
    std::uniform_real_distribution<double> turn(-7, 7), screen(-1500, 1500);
    Mismatches m;
    int nearBoundary = 0;
    for (int i = 0; i < 40000; ++i) {
        const double bits = doubleFromBits(random()), game = i % 2 ? turn(random) : screen(random);
        for (TrigFunction f : {TrigFunction::Sin, TrigFunction::Cos}) {
            checkDouble(m, f, bits);
            checkDouble(m, f, game);
            // This measures MPFR's own rounded result, whose error is at most 0.5 ulp. An error
            // near 0.5 means the exact value lies almost midway between two doubles.
            const double e = mpfrref::ulpError(f, mpfrref::nearestDouble(f, game), game, 0, false);
            // The threshold is 0.5 - 1/512. If errors spread evenly from 0 to 0.5, about 1 in 256
            // passes it, or some 312 of the 80000 values measured, well above the 50 required
            // below.
            nearBoundary += e > 0.5 - 0x1p-9;
        }
        checkDouble(m, TrigFunction::Atan2, bits, doubleFromBits(random()));
        checkDouble(m, TrigFunction::Atan2, screen(random), screen(random));
    }
    // All 289 whole-number pairs, which cover the axes, the diagonals and the origin.
    for (int y = -8; y <= 8; ++y)
        for (int x = -8; x <= 8; ++x)
            checkDouble(m, TrigFunction::Atan2, y, x);
    EXPECT_EQ(0, m.count) << m.checked << " checked\n" << m.text.str();
    EXPECT_GT(nearBoundary, 50) << "the sample no longer reaches the careful path";
}

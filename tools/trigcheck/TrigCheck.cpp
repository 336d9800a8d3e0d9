// kavoryn_trig_check: holds the game's trigonometry (src/numeric/Trig.h) to MPFR on every float
// below 2^24 in magnitude, billions more floats and millions of doubles, and counts where the C library
// answers differently. Minutes long, so it is a make target (make trig-check), not a test. Prints one line
// per family: cases checked, results not correctly rounded, the largest error in ulps, differences with the C
// library on all inputs and on the game's ranges, and the inputs closest to a rounding boundary.
#include "numeric/MpfrReference.h"
#include "numeric/Trig.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// Counts for one family of inputs. Each thread fills a Tally of its own, and inThreads merges them
// with add, so nothing here needs a lock.
struct Tally {
    std::uint64_t checked = 0, wrong = 0, differFromC = 0, gameChecked = 0, gameDifferFromC = 0;
    std::uint64_t viaMpfr = 0;
    double maxUlps = 0;
    // Kept sorted with the smallest distance first and cut to 8 entries, which noteBoundary relies
    // on when it reads the last one.
    std::vector<std::pair<double, double>> closest; // (distance to the boundary in ulps, input)

    void add(const Tally& t) {
        checked += t.checked, wrong += t.wrong, differFromC += t.differFromC;
        gameChecked += t.gameChecked, gameDifferFromC += t.gameDifferFromC, viaMpfr += t.viaMpfr;
        maxUlps = std::max(maxUlps, t.maxUlps);
        closest.insert(closest.end(), t.closest.begin(), t.closest.end());
        keepClosest();
    }
    void noteBoundary(double distance, double input) {
        // The size test comes first so that back() is not read on an empty list. Once 8 entries
        // are held, back() is the farthest of them, and a new input must be nearer than that to
        // get in.
        if (closest.size() < 8 || distance < closest.back().first) {
            closest.emplace_back(distance, input);
            keepClosest();
        }
    }
    void keepClosest() {
        std::sort(closest.begin(), closest.end());
        if (closest.size() > 8)
            closest.resize(8);
    }
};

// Equality as the counts need it: two NaNs match whatever their bits, and +0 and -0 do not, though
// == calls them equal.
bool same(double a, double b) {
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// The exact value at 256 bits, its nearest float or double, and how far ours is from it in ulps.
struct Reference {
    double nearest = 0, oursUlps = 0, boundaryUlps = 0; // boundaryUlps: exact to the nearest midpoint
};

Reference reference(TrigFunction f, double a, double b, double got, bool isFloat) {
    Reference r;
    mpfr_t exact, x, y, rounded, diff;
    // 53 bits hold any double exactly, so x and y carry the inputs unrounded, and only the 256-bit
    // result is rounded.
    mpfr_inits2(256, exact, diff, (mpfr_ptr) nullptr);
    mpfr_inits2(53, x, y, (mpfr_ptr) nullptr);
    mpfr_init2(rounded, isFloat ? 24 : 53);
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    if (f == TrigFunction::Sin)
        mpfr_sin(exact, x, MPFR_RNDN);
    else if (f == TrigFunction::Cos)
        mpfr_cos(exact, x, MPFR_RNDN);
    else
        mpfr_atan2(exact, x, y, MPFR_RNDN);
    // Zero, infinity and NaN have no exponent to take an ulp from. oursUlps stays 0 here, so a
    // wrong answer shows only through same() in record, which also checks the sign of a zero.
    if (mpfr_nan_p(exact) || mpfr_zero_p(exact) || mpfr_inf_p(exact)) {
        r.nearest = mpfr_get_d(exact, MPFR_RNDN);
        r.boundaryUlps = 0.5; // exact: nowhere near a boundary
    } else {
        r.nearest =
            isFloat ? double(mpfrref::nearestFloat(f, float(a), float(b))) : mpfrref::nearestDouble(f, a, b);
        long e = 0;
        mpfr_get_d_2exp(&e, exact, MPFR_RNDN);
        // e puts the exact value in [2^(e-1), 2^e), so one float ulp is 2^(e-24): for 0.75, e is 0
        // and the ulp 2^-24. The lower limits are the spacing of subnormals, which stops shrinking
        // at 2^-149 for floats and 2^-1074 for doubles.
        const long ulpExponent = std::max(e - (isFloat ? 24 : 53), isFloat ? -149L : -1074L);
        // The error is taken at 256 bits and then scaled by a power of two, so the subtraction
        // does not lose the tiny difference as double arithmetic could.
        mpfr_sub_d(diff, exact, got, MPFR_RNDN);
        mpfr_abs(diff, diff, MPFR_RNDN);
        mpfr_mul_2si(diff, diff, -ulpExponent, MPFR_RNDN);
        r.oursUlps = mpfr_get_d(diff, MPFR_RNDN);
        mpfr_sub_d(diff, exact, r.nearest, MPFR_RNDN);
        mpfr_abs(diff, diff, MPFR_RNDN);
        mpfr_mul_2si(diff, diff, -ulpExponent, MPFR_RNDN);
        // The nearest value is at most half an ulp away, so what is left of that half is the
        // distance to the midpoint: an exact value 0.3 ulp from its nearest has 0.2 left. Near 0
        // means a case that is hard to round.
        r.boundaryUlps = 0.5 - mpfr_get_d(diff, MPFR_RNDN);
    }
    mpfr_clears(exact, diff, x, y, rounded, (mpfr_ptr) nullptr);
    return r;
}

// The full check of one result, and the only place where wrong is counted. The sieve in front of
// it may therefore skip only results it has shown to be right.
void record(Tally& t, TrigFunction f, double a, double b, double got, bool isFloat) {
    const Reference r = reference(f, a, b, got, isFloat);
    ++t.viaMpfr;
    if (!same(got, r.nearest))
        ++t.wrong;
    t.maxUlps = std::max(t.maxUlps, r.oursUlps);
    // A pair is noted as its ratio y/x, since the list has room for one number. Sin and cos
    // callers pass b = 1, and the input itself is noted.
    t.noteBoundary(r.boundaryUlps, f == TrigFunction::Atan2 && b != 1 ? a / b : a);
}

void print(const char* family, const Tally& t) {
    std::printf("%-34s checked %12" PRIu64 "  not correctly rounded %" PRIu64 "  max error %.9f ulp  "
                "(MPFR on %" PRIu64 ")\n",
                family, t.checked, t.wrong, t.maxUlps, t.viaMpfr);
    std::printf("%-34s differ from the C library: %" PRIu64 " of all, %" PRIu64 " of %" PRIu64
                " in the game's range\n",
                "", t.differFromC, t.gameDifferFromC, t.gameChecked);
    // Inputs are printed with %a, in hexadecimal, so they can be fed back bit for bit.
    std::printf("%-34s closest to a rounding boundary (ulps from the midpoint, input):", "");
    for (std::size_t i = 0; i < std::min<std::size_t>(t.closest.size(), 4); ++i)
        std::printf(" %.2e %a", t.closest[i].first, t.closest[i].second);
    if (t.closest.empty())
        std::printf(" none went to MPFR");
    std::printf("\n");
    // Families take long to run; flushing shows each one when it is done, even through a pipe.
    std::fflush(stdout);
}

float floatFromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// For floats, the C library's double function is the sieve: where its result (within one double
// ulp of exact) is far from a float midpoint, its nearest float is the correctly rounded one, and
// only the rest goes to MPFR.
bool doubleDecidesFloat(double d, float& nearest) {
    // nearest is set even when the answer is false, but callers may use it only when it is true.
    nearest = float(d);
    if (!std::isfinite(d) || d == 0)
        return false;
    // The neighbour on d's side, so d lies between the two floats and their midpoint is the one
    // boundary that matters. The midpoint needs one bit more than a float and is exact in double.
    const float other = std::nextafter(nearest, double(nearest) > d ? -INFINITY : INFINITY);
    const double midpoint = (double(nearest) + double(other)) * 0.5;
    // Eight double ulps leave room for the library's own error. For results in [1, 2) that is a
    // band of 2^-48 around each midpoint, with floats 2^-23 apart, so about one evenly spread
    // result in 33 million goes to MPFR.
    return std::fabs(d - midpoint) > 8 * std::fabs(std::nextafter(d, INFINITY) - d);
}

// The same ulp as in reference(), but measured from the double result, so it is cheap enough for
// billions of inputs.
double floatUlps(float got, double wide) {
    int e = 0;
    std::frexp(wide, &e);
    return std::fabs(double(got) - wide) / std::ldexp(1.0, std::max(e - 24, -149));
}

// Float f(x) for every bit pattern in [from, to), against MPFR through the sieve.
Tally everyFloat(TrigFunction f, float fixedX, std::uint64_t from, std::uint64_t to, float gameLimit,
                 std::uint64_t stride, std::uint64_t offset) {
    Tally t;
    for (std::uint64_t i = from; i < to; ++i) {
        // i counts steps, not bit patterns: offset picks the sign and the start, stride the
        // spacing. With offset 0x4B800000 and stride 64, i = 1 gives 0x4B800040, which is 2^24 +
        // 128.
        const float v = floatFromBits(std::uint32_t(offset + i * stride));
        const bool atan = f == TrigFunction::Atan2;
        const float got = f == TrigFunction::Sin   ? trig::sin(v)
                          : f == TrigFunction::Cos ? trig::cos(v)
                                                   : trig::atan2(v, fixedX);
        const float libc = f == TrigFunction::Sin   ? ::sinf(v)
                           : f == TrigFunction::Cos ? ::cosf(v)
                                                    : ::atan2f(v, fixedX);
        const double wide = f == TrigFunction::Sin   ? ::sin(double(v))
                            : f == TrigFunction::Cos ? ::cos(double(v))
                                                     : ::atan2(double(v), double(fixedX));
        ++t.checked;
        const bool differs = !same(got, libc);
        t.differFromC += differs;
        // A NaN fails this comparison and stays out of the game's counts.
        if (std::fabs(v) <= gameLimit)
            ++t.gameChecked, t.gameDifferFromC += differs;
        float nearest;
        if (doubleDecidesFloat(wide, nearest) && !std::isnan(v)) {
            // A mismatch with the sieve is not counted here; record lets MPFR decide and measures
            // the error.
            if (!same(got, nearest))
                record(t, f, v, atan ? fixedX : 1, got, true);
            else
                t.maxUlps = std::max(t.maxUlps, floatUlps(got, wide)); // the double is 2^-29 ulp from exact
            // With x = -1, only the cases sent to MPFR enter the boundary list, and record notes
            // them as a/b, which is -v.
            if (!atan || fixedX > 0)
                t.noteBoundary(0.5 - floatUlps(nearest, wide), v);
        } else {
            // Zero and NaN results land here along with those too near a midpoint.
            record(t, f, v, atan ? fixedX : 1, got, true);
        }
    }
    return t;
}

// Cuts [0, count) into adjoining ranges, each starting where the last one ends, so no case is lost
// or done twice: 5 cases on 2 threads give [0, 2) and [2, 5). part runs on several threads at once
// and must not write to anything shared.
Tally inThreads(int threads, std::uint64_t count,
                const std::function<Tally(std::uint64_t, std::uint64_t)>& part) {
    std::vector<Tally> parts(threads);
    std::vector<std::thread> pool;
    // i is copied because the loop changes it while threads run. parts has its full size already,
    // so each thread writes to an element that does not move.
    for (int i = 0; i < threads; ++i)
        pool.emplace_back([&, i] { parts[i] = part(count * i / threads, count * (i + 1) / threads); });
    for (auto& th : pool)
        th.join();
    Tally all;
    for (auto& p : parts)
        all.add(p);
    return all;
}

// Doubles from a generator, every one against MPFR.
Tally doubles(TrigFunction f, std::uint64_t count, std::uint64_t seed,
              const std::function<std::pair<double, double>(std::mt19937_64&)>& draw, double gameLimit) {
    // A fixed seed gives the same inputs on every run with the same scale, so a bad result can be
    // found again.
    std::mt19937_64 random(seed);
    Tally t;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto [a, b] = draw(random);
        const double got = f == TrigFunction::Sin   ? trig::sin(a)
                           : f == TrigFunction::Cos ? trig::cos(a)
                                                    : trig::atan2(a, b);
        const double libc = f == TrigFunction::Sin   ? ::sin(a)
                            : f == TrigFunction::Cos ? ::cos(a)
                                                     : ::atan2(a, b);
        ++t.checked;
        const bool differs = !same(got, libc);
        t.differFromC += differs;
        // Sin and cos draws have b = 1, so a limit of 0 keeps all of them out of the game's
        // counts.
        if (std::fabs(a) <= gameLimit && std::fabs(b) <= gameLimit)
            ++t.gameChecked, t.gameDifferFromC += differs;
        // A double has no wider library function to act as a sieve, so every case costs an MPFR
        // evaluation.
        record(t, f, a, b, got, false);
    }
    return t;
}

double fromBits(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

int main(int argc, char** argv) {
    // --scale N divides every count by N (a quick look); the default checks everything.
    std::uint64_t scale =
        argc > 2 && std::strcmp(argv[1], "--scale") == 0 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const int threads = 2;
    // Every float below 2^24 in magnitude (far past any angle the game reaches, and every float the
    // quick reduction takes), in both signs; beyond, every 64th, through the full reduction.
    const std::uint64_t belowTwoTo24 = 0x4B800000u; // bit pattern of 2^24
    const std::uint64_t step = scale;
    for (TrigFunction f : {TrigFunction::Sin, TrigFunction::Cos}) {
        Tally t;
        for (std::uint64_t sign : {0ull, 0x80000000ull}) {
            // At full scale this is 1,266,679,808 patterns for each sign.
            t.add(inThreads(threads, belowTwoTo24 / step, [&](std::uint64_t a, std::uint64_t b) {
                return everyFloat(f, 1, a, b, 64, step, sign);
            }));
            // The patterns run up to the next sign bit, so infinity and NaNs are among them.
            t.add(inThreads(threads, (0x80000000u - belowTwoTo24) / (64 * step),
                            [&](std::uint64_t a, std::uint64_t b) {
                                return everyFloat(f, 1, a, b, 64, 64 * step, sign + belowTwoTo24);
                            }));
        }
        print(f == TrigFunction::Sin ? "float sin, every |x| < 2^24" : "float cos, every |x| < 2^24", t);
    }
    // atan2(y, 1) = atan y on every 4th float y, atan2(y, -1) on every 16th.
    for (float x : {1.0f, -1.0f}) {
        // The stride runs over all 2^32 patterns, both signs included: 2^30 cases for x = 1 and
        // 2^28 for x = -1, whose results lie in the other half of the circle.
        const std::uint64_t every = (x > 0 ? 4 : 16) * step;
        const Tally t = inThreads(threads, (1ull << 32) / every, [&](std::uint64_t a, std::uint64_t b) {
            return everyFloat(TrigFunction::Atan2, x, a, b, 4096, every, 0);
        });
        print(x > 0 ? "float atan2(y, 1), every 4th y" : "float atan2(y, -1), every 16th y", t);
    }
    // atan2 on pairs: the game's (differences of screen positions) and random bit patterns.
    {
        const std::uint64_t n = 20'000'000 / scale;
        const Tally t = inThreads(threads, n, [&](std::uint64_t a, std::uint64_t b) {
            // Seeded from the start of the range, so the two threads draw different pairs.
            std::mt19937 random(unsigned(a + 7));
            std::uniform_real_distribution<float> screen(-1500, 1500);
            Tally tally;
            for (std::uint64_t i = a; i < b; ++i) {
                // Odd cases are screen positions and even ones raw bits, so half the pairs count
                // as the game's.
                const bool game = i % 2;
                const float y = game ? screen(random) : floatFromBits(random());
                const float x = game ? screen(random) : floatFromBits(random());
                const float got = trig::atan2(y, x);
                const float libc = ::atan2f(y, x);
                ++tally.checked;
                tally.differFromC += !same(got, libc);
                if (game)
                    ++tally.gameChecked, tally.gameDifferFromC += !same(got, libc);
                float nearest;
                const double wide = ::atan2(double(y), double(x));
                // No separate NaN test is needed: a NaN input makes wide NaN, which the sieve
                // turns away.
                if (doubleDecidesFloat(wide, nearest) && same(got, nearest)) {
                    tally.maxUlps = std::max(tally.maxUlps, floatUlps(got, wide));
                    continue;
                }
                record(tally, TrigFunction::Atan2, y, x, got, true);
            }
            return tally;
        });
        print("float atan2, random pairs", t);
    }
    const std::uint64_t n = 2'000'000 / scale;
    for (TrigFunction f : {TrigFunction::Sin, TrigFunction::Cos}) {
        const char* name = f == TrigFunction::Sin ? "sin" : "cos";
        auto run = [&](const char* what, std::uint64_t count,
                       std::function<std::pair<double, double>(std::mt19937_64&)> draw, double gameLimit) {
            const Tally t = inThreads(threads, count, [&](std::uint64_t a, std::uint64_t b) {
                // The range only supplies a count and a seed. At full scale the two halves of
                // 2,000,000 cases start from seeds 1 and 977,000,001.
                return doubles(f, b - a, a * 977 + 1, draw, gameLimit);
            });
            char family[64];
            std::snprintf(family, sizeof family, "double %s, %s", name, what);
            print(family, t);
        };
        run(
            "random bit patterns", n, [](std::mt19937_64& r) { return std::make_pair(fromBits(r()), 1.0); },
            0);
        run(
            "in [-8, 8]", n,
            [](std::mt19937_64& r) {
                return std::make_pair(std::uniform_real_distribution<double>(-8, 8)(r), 1.0);
            },
            8);
        run(
            "in [-2000, 2000]", n,
            [](std::mt19937_64& r) {
                return std::make_pair(std::uniform_real_distribution<double>(-2000, 2000)(r), 1.0);
            },
            2000);
        // The doubles next to k pi/2 for k up to 2^40: the reduction's hardest cancellations.
        run(
            "next to multiples of pi/2", n / 4,
            [](std::mt19937_64& r) {
                // The shift is 24 to 63, leaving 40 bits down to 1, so small and large k both come
                // up often, and each is exact in a double.
                const double k = double(r() >> (24 + r() % 40));
                const double near = k * 0x1.921fb54442d18p+0;
                // From -3 to 3 doubles away from the rounded product. With k = 2 and no step, v is
                // the double next to pi and its sine about 1.2e-16, nearly all leading bits having
                // cancelled.
                const int step = int(r() % 7) - 3;
                double v = near;
                for (int i = 0; i < std::abs(step); ++i)
                    v = std::nextafter(v, step < 0 ? 0.0 : INFINITY);
                return std::make_pair(v, 1.0);
            },
            0);
    }
    {
        auto run = [&](const char* what, std::uint64_t count,
                       std::function<std::pair<double, double>(std::mt19937_64&)> draw, double gameLimit) {
            const Tally t = inThreads(threads, count, [&](std::uint64_t a, std::uint64_t b) {
                return doubles(TrigFunction::Atan2, b - a, a * 31 + 5, draw, gameLimit);
            });
            char family[64];
            std::snprintf(family, sizeof family, "double atan2, %s", what);
            print(family, t);
        };
        run(
            "random bit patterns", n / 2,
            [](std::mt19937_64& r) { return std::make_pair(fromBits(r()), fromBits(r())); }, 0);
        run(
            "in [-1500, 1500]^2", n / 2,
            [](std::mt19937_64& r) {
                std::uniform_real_distribution<double> d(-1500, 1500);
                return std::make_pair(d(r), d(r));
            },
            1500);
        run(
            "integers in [-1000, 1000]^2", n / 2,
            [](std::mt19937_64& r) {
                // Small integers hit the axes, the diagonals and (0, 0), which random reals hardly
                // ever do. The conversion to int comes before the subtraction, since unsigned 0 -
                // 1000 would wrap round.
                return std::make_pair(double(int(r() % 2001) - 1000), double(int(r() % 2001) - 1000));
            },
            1000);
    }
    // The status does not depend on the counts; the outcome is in the printed lines.
    return 0;
}

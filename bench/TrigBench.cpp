// Cost per call of the game's trigonometry against the C library's, on the game's argument
// ranges (angles within two turns, screen-sized differences for atan2) and on huge arguments.
#include "Bench.h"

#include "numeric/Trig.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Calls per timed run, and the length of each argument array; nsPerCall indexes up to this without
// checking sizes.
const int kBatch = 4096;

// Times whole batches, since one call is too short for a clock reading, and divides the median by
// the batch size. The figure includes the array loads, the addition and the call through f, the
// same for both sides.
template <typename T, typename F> double nsPerCall(const std::vector<T>& a, const std::vector<T>& b, F f) {
    // Volatile, so the compiler must keep the sums and with them the calls; it is touched once per
    // batch, not once per call.
    volatile T sink = 0;
    const double ns = medianNs(201, [&] {
        T sum = 0;
        for (int i = 0; i < kBatch; ++i)
            sum += f(a[i], b[i]);
        sink = sink + sum;
    });
    return ns / kBatch;
}

template <typename T>
void row(const char* name, const std::vector<T>& a, const std::vector<T>& b, T (*ours)(T, T),
         T (*libc)(T, T)) {
    const double o = nsPerCall(a, b, ours), c = nsPerCall(a, b, libc);
    // The ratio is ours over the C library's: 5 ns against 10 ns prints 0.50 x, so below 1 means
    // ours is faster.
    std::printf("%-44s ours %7.1f ns   C library %7.1f ns   %5.2f x\n", name, o, c, o / c);
    std::fflush(stdout);
}

// The sine and cosine wrappers ignore their second argument so that they fit the two-argument
// pointer row takes.
float sinF(float x, float) {
    return trig::sin(x);
}
float sinFC(float x, float) {
    return ::sinf(x);
}
float cosF(float x, float) {
    return trig::cos(x);
}
float cosFC(float x, float) {
    return ::cosf(x);
}
float atan2F(float y, float x) {
    return trig::atan2(y, x);
}
float atan2FC(float y, float x) {
    return ::atan2f(y, x);
}
double sinD(double x, double) {
    return trig::sin(x);
}
double sinDC(double x, double) {
    return ::sin(x);
}
double cosD(double x, double) {
    return trig::cos(x);
}
double cosDC(double x, double) {
    return ::cos(x);
}
double atan2D(double y, double x) {
    return trig::atan2(y, x);
}
double atan2DC(double y, double x) {
    return ::atan2(y, x);
}

// The fixed seed repeats the same arguments on each run of a build.
template <typename T> std::vector<T> draw(double low, double high, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> d(low, high);
    std::vector<T> v(kBatch);
    for (T& x : v)
        x = T(d(random));
    return v;
}

} // namespace

KAVORYN_BENCH(trigonometryCostPerCall, 150) {
    (void)report;
    // Different seeds keep y and x independent; one shared seed would give atan2 only y = x.
    const auto angles = draw<float>(-12.6, 12.6, 1), screen = draw<float>(-1500, 1500, 2);
    const auto screen2 = draw<float>(-1500, 1500, 3);
    row("float sin, angles within two turns", angles, angles, sinF, sinFC);
    row("float cos, angles within two turns", angles, angles, cosF, cosFC);
    row("float atan2, screen differences", screen, screen2, atan2F, atan2FC);
    // The draw is uniform, not logarithmic, so about nine in ten huge values exceed 1e299.
    const auto anglesD = draw<double>(-12.6, 12.6, 4), huge = draw<double>(1e15, 1e300, 5);
    const auto steps = draw<double>(-1.5, 1.5, 6), steps2 = draw<double>(-1.5, 1.5, 7);
    std::vector<double> unitX(kBatch), unitY(kBatch); // the ship's eight headings
    // Rounding gives -1, 0 or 1, about a third each; -0.3 becomes -0.0, and about one pair in nine
    // is zero in both.
    for (int i = 0; i < kBatch; ++i)
        unitX[i] = std::round(steps[i]), unitY[i] = std::round(steps2[i]);
    row("double sin, angles within two turns", anglesD, anglesD, sinD, sinDC);
    row("double cos, angles within two turns", anglesD, anglesD, cosD, cosDC);
    row("double sin, huge arguments (1e15..1e300)", huge, huge, sinD, sinDC);
    row("double atan2, steps of -1, 0, 1", unitY, unitX, atan2D, atan2DC);
    row("double atan2, screen differences", draw<double>(-1500, 1500, 8), draw<double>(-1500, 1500, 9),
        atan2D, atan2DC);
}

// MpfrReference: the correctly rounded sine, cosine and arc tangent of floats and doubles from
// MPFR, with subnormal results rounded as IEEE does. The yardstick of the trigonometry tests and
// of the exhaustive checker; not thread-safe (MPFR's exponent range is global).
#pragma once

#include <mpfr.h>

#include <cmath>

enum class TrigFunction { Sin, Cos, Atan2 };

inline const char* trigName(TrigFunction f) {
    return f == TrigFunction::Sin ? "sin" : f == TrigFunction::Cos ? "cos" : "atan2";
}

namespace mpfrref {

// Precision and exponent range of the target format, MPFR's exponents counting from [1/2, 1).
struct Format {
    mpfr_prec_t bits;
    mpfr_exp_t emin, emax;
};
const Format kFloat = {24, -148, 128};
const Format kDouble = {53, -1073, 1024};

// f(a, b) rounded to the format; a and b are exact in it.
inline void evaluate(mpfr_t out, TrigFunction f, double a, double b, const Format& format) {
    const mpfr_exp_t oldMin = mpfr_get_emin(), oldMax = mpfr_get_emax();
    mpfr_set_emin(format.emin);
    mpfr_set_emax(format.emax);
    mpfr_t x, y;
    mpfr_init2(x, 53);
    mpfr_init2(y, 53);
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    mpfr_set_prec(out, format.bits);
    int t = f == TrigFunction::Sin   ? mpfr_sin(out, x, MPFR_RNDN)
            : f == TrigFunction::Cos ? mpfr_cos(out, x, MPFR_RNDN)
                                     : mpfr_atan2(out, x, y, MPFR_RNDN);
    mpfr_subnormalize(out, t, MPFR_RNDN);
    mpfr_clear(x);
    mpfr_clear(y);
    mpfr_set_emin(oldMin);
    mpfr_set_emax(oldMax);
}

// For atan2, a is y and b is x.
inline float nearestFloat(TrigFunction f, float a, float b = 0) {
    mpfr_t r;
    mpfr_init2(r, 24);
    evaluate(r, f, a, b, kFloat);
    const float v = mpfr_get_flt(r, MPFR_RNDN);
    mpfr_clear(r);
    return v;
}

inline double nearestDouble(TrigFunction f, double a, double b = 0) {
    mpfr_t r;
    mpfr_init2(r, 53);
    evaluate(r, f, a, b, kDouble);
    const double v = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(r);
    return v;
}

// |got - f(a, b)| in units in the last place of the format (ulp of the exact value's binade, never
// below the smallest subnormal's), measured at 256 bits.
inline double ulpError(TrigFunction f, double got, double a, double b, bool isFloat) {
    mpfr_t exact, diff;
    mpfr_init2(exact, 256);
    mpfr_init2(diff, 256);
    mpfr_t x, y;
    mpfr_init2(x, 53);
    mpfr_init2(y, 53);
    mpfr_set_d(x, a, MPFR_RNDN);
    mpfr_set_d(y, b, MPFR_RNDN);
    if (f == TrigFunction::Sin)
        mpfr_sin(exact, x, MPFR_RNDN);
    else if (f == TrigFunction::Cos)
        mpfr_cos(exact, x, MPFR_RNDN);
    else
        mpfr_atan2(exact, x, y, MPFR_RNDN);
    mpfr_sub_d(diff, exact, got, MPFR_RNDN);
    long e = 0;
    mpfr_get_d_2exp(&e, exact, MPFR_RNDN); // exact = m 2^e, m in [1/2, 1)
    const int bits = isFloat ? 24 : 53;
    const long lowest = isFloat ? -149 : -1074;
    const long ulpExponent = std::max(e - bits, lowest);
    mpfr_abs(diff, diff, MPFR_RNDN);
    mpfr_mul_2si(diff, diff, -ulpExponent, MPFR_RNDN);
    const double v = mpfr_zero_p(exact) ? 0 : mpfr_get_d(diff, MPFR_RNDN);
    mpfr_clears(exact, diff, x, y, (mpfr_ptr) nullptr);
    return v;
}

} // namespace mpfrref

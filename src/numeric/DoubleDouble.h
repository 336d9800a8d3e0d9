// DoubleDouble: an unevaluated sum hi + lo of two doubles, about 106 bits, built only from
// correctly rounded double additions and multiplications (no fused multiply-add), so it gives the
// same bits on every compiler and target. Used by the game's trigonometry (Trig.h) alone.
// Its one rule: hi is the double nearest to hi + lo after every operation (|lo| <= ulp(hi) / 2).
#pragma once

struct DoubleDouble {
    double hi = 0; // the value rounded to a double
    double lo = 0; // what the rounding left out

    // a + b exactly, for |a| >= |b| (or a == 0).
    static DoubleDouble quickSum(double a, double b) {
        const double s = a + b;
        return {s, b - (s - a)};
    }

    // a + b exactly, whatever their order of magnitude.
    static DoubleDouble sum(double a, double b) {
        const double s = a + b;
        const double bb = s - a;
        return {s, (a - (s - bb)) + (b - bb)};
    }

    // a * b exactly (Veltkamp's split and Dekker's product), for |a|, |b| below 2^995 and products
    // well above the subnormal range: the game's values stay within a few thousand.
    static DoubleDouble product(double a, double b) {
        const double p = a * b;
        double aHi, aLo, bHi, bLo;
        split(a, aHi, aLo);
        split(b, bHi, bLo);
        const double err = ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo;
        return {p, err};
    }

    static void split(double a, double& hi, double& lo) {
        const double t = 134217729.0 * a; // 2^27 + 1
        hi = t - (t - a);
        lo = a - hi;
    }

    DoubleDouble operator-() const { return {-hi, -lo}; }
};

// The arithmetic keeps a relative error of a few units of 2^-106 per operation.
inline DoubleDouble operator+(const DoubleDouble& a, const DoubleDouble& b) {
    DoubleDouble s = DoubleDouble::sum(a.hi, b.hi);
    DoubleDouble t = DoubleDouble::sum(a.lo, b.lo);
    s.lo += t.hi;
    s = DoubleDouble::quickSum(s.hi, s.lo);
    s.lo += t.lo;
    return DoubleDouble::quickSum(s.hi, s.lo);
}

inline DoubleDouble operator+(const DoubleDouble& a, double b) {
    DoubleDouble s = DoubleDouble::sum(a.hi, b);
    s.lo += a.lo;
    return DoubleDouble::quickSum(s.hi, s.lo);
}

inline DoubleDouble operator-(const DoubleDouble& a, const DoubleDouble& b) {
    return a + (-b);
}

inline DoubleDouble operator*(const DoubleDouble& a, const DoubleDouble& b) {
    DoubleDouble p = DoubleDouble::product(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return DoubleDouble::quickSum(p.hi, p.lo);
}

inline DoubleDouble operator*(const DoubleDouble& a, double b) {
    DoubleDouble p = DoubleDouble::product(a.hi, b);
    p.lo += a.lo * b;
    return DoubleDouble::quickSum(p.hi, p.lo);
}

inline DoubleDouble operator/(const DoubleDouble& a, const DoubleDouble& b) {
    // One quotient digit in double, the remainder exact enough to correct it twice.
    const double q1 = a.hi / b.hi;
    DoubleDouble r = a - b * q1;
    const double q2 = r.hi / b.hi;
    r = r - b * q2;
    const double q3 = r.hi / b.hi;
    DoubleDouble q = DoubleDouble::quickSum(q1, q2);
    return q + q3;
}

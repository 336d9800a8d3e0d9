// Prints the constant tables of src/numeric/TrigTables.h from MPFR at 1,600 bits, so every
// constant there can be regenerated and checked: c++ TrigTables.cpp -lmpfr -lgmp && ./a.out
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

const mpfr_prec_t kBits = 1600;

// The nearest double to v, then the nearest double to what is left: a double-double.
void printPair(const char* name, mpfr_t v) {
    mpfr_t rest;
    mpfr_init2(rest, kBits);
    double hi = mpfr_get_d(v, MPFR_RNDN);
    mpfr_sub_d(rest, v, hi, MPFR_RNDN);
    double lo = mpfr_get_d(rest, MPFR_RNDN);
    std::printf("    {%a, %a}, // %s\n", hi, lo, name);
    mpfr_clear(rest);
}

// Leading bits of v (v > 0) cut to `bits` significant bits, removed from v.
double takeBits(mpfr_t v, int bits) {
    mpfr_t part;
    mpfr_init2(part, bits);
    mpfr_set(part, v, MPFR_RNDZ);
    double d = mpfr_get_d(part, MPFR_RNDN);
    mpfr_sub_d(v, v, d, MPFR_RNDN);
    mpfr_clear(part);
    return d;
}

} // namespace

int main() {
    mpfr_t pi, v, t;
    mpfr_inits2(kBits, pi, v, t, (mpfr_ptr) nullptr);
    mpfr_const_pi(pi, MPFR_RNDN);

    std::printf("// 2/pi in 32-bit words, the most significant first.\n");
    mpfr_ui_div(v, 2, pi, MPFR_RNDN);
    for (int i = 0; i < 40; ++i) {
        mpfr_mul_2ui(v, v, 32, MPFR_RNDN);
        mpfr_floor(t, v);
        unsigned long word = mpfr_get_ui(t, MPFR_RNDN);
        mpfr_sub(v, v, t, MPFR_RNDN);
        std::printf("0x%08lxu,%s", word, i % 6 == 5 ? "\n" : " ");
    }
    std::printf("\n\n// pi/2 in three 33-bit parts and the rest.\n");
    mpfr_div_2ui(v, pi, 1, MPFR_RNDN);
    for (int i = 0; i < 3; ++i)
        std::printf("%a\n", takeBits(v, 33));
    std::printf("%a\n", mpfr_get_d(v, MPFR_RNDN));

    std::printf("\n// double-doubles\n");
    mpfr_div_2ui(v, pi, 1, MPFR_RNDN);
    printPair("pi/2", v);
    printPair("pi", pi);
    std::printf("\n// 1/n!, n = 0..30\n");
    mpfr_set_ui(v, 1, MPFR_RNDN);
    for (int n = 0; n <= 30; ++n) {
        if (n > 0)
            mpfr_div_ui(v, v, n, MPFR_RNDN);
        char name[16];
        std::snprintf(name, sizeof name, "1/%d!", n);
        printPair(name, v);
    }
    std::printf("\n// 1/(2n+1), n = 0..13\n");
    for (int n = 0; n <= 13; ++n) {
        mpfr_set_ui(v, 1, MPFR_RNDN);
        mpfr_div_ui(v, v, 2 * n + 1, MPFR_RNDN);
        char name[16];
        std::snprintf(name, sizeof name, "1/%d", 2 * n + 1);
        printPair(name, v);
    }
    std::printf("\n// atan(i/16), i = 0..16\n");
    for (int i = 0; i <= 16; ++i) {
        mpfr_set_ui(v, i, MPFR_RNDN);
        mpfr_div_ui(v, v, 16, MPFR_RNDN);
        mpfr_atan(v, v, MPFR_RNDN);
        char name[24];
        std::snprintf(name, sizeof name, "atan(%d/16)", i);
        printPair(name, v);
    }
    mpfr_clears(pi, v, t, (mpfr_ptr) nullptr);
    return 0;
}

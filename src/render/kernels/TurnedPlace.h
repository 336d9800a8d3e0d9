// TurnedPlace: where a turned sprite's pixels land, worked out the way every tier works it out:
// the double floor of the per-pixel formula, the reach that bounds a turned box, and a row's place
// on the screen. Plain C++ shared by the drawing calls, the row kernels and every tier.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

namespace drawkernels {

// centre + floor(offset + 0.5) as a screen coordinate, or false where there is none: a NaN
// offset (a NaN or infinite angle) or one beyond the int range lands on no pixel, and the cast
// of such a value to int would be undefined.
inline bool landing(int centre, double offset, int& at) {
    const double whole = std::floor(offset + 0.5);
    if (!(whole >= -2147483648.0 && whole < 2147483648.0))
        return false;
    const long long sum = (long long)centre + static_cast<long long>(whole);
    if (sum < INT_MIN || sum > INT_MAX)
        return false;
    at = static_cast<int>(sum);
    return true;
}

// std::floor then the cast to int, without the library call: truncation, one less for negative
// non-whole values. Exact for any v whose magnitude is well inside the int range (callers make
// sure of that); NaN never reaches it.
inline int floorToInt(double v) {
    const int truncated = static_cast<int>(v);
    return truncated - (static_cast<double>(truncated) > v ? 1 : 0);
}

// Where a turned sprite's row may land: its centre, and the screen columns and the rows it may write.
struct RowPlace {
    int cx, cy;
    bool inside; // every target is known to be on the screen and in the rows
    int top, bottom, width;
};

// Offsets from the box centre below this stay far inside the int range through floorToInt.
constexpr long long kExactReach = 1LL << 30;

// No target of a turned sprite lies farther than this from its centre, across or down: a target is
// floor(cos dx - sin dy + 0.5) or floor(sin dx + cos dy + 0.5) with |dx| <= w / 2, |dy| <= h / 2,
// so within |cos| w / 2 + |sin| h / 2 (or the two swapped), the half and the floor's one, and the
// few ulps the double sums may round by (far below a pixel while the box is under kExactReach):
// 2 covers all three. A sprite's rows thus reach only the bands its turned pixels can touch, not
// those of the bounding square of its box. cosine and sine are finite.
inline long long turnedReach(int w, int h, double cosine, double sine) {
    const double halfW = w / 2, halfH = h / 2;
    const double across = std::max(std::fabs(cosine) * halfW + std::fabs(sine) * halfH,
                                   std::fabs(sine) * halfW + std::fabs(cosine) * halfH);
    return std::min<long long>((long long)(w / 2) + h / 2 + 1, (long long)across + 2);
}

} // namespace drawkernels

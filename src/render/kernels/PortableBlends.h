// PortableBlends: the portable tier, plain C++ one pixel at a time; the only tier of a build
// without SIMD steps (KAVORYN_PORTABLE_DRAW), and the reference the SIMD tiers' lanes repeat.
// Called through BlendDispatch.
#pragma once

#include "render/kernels/AlphaTable.h"
#include "render/kernels/TurnedPlace.h"

#include <cstdint>

namespace drawkernels::portable {

// Screen x (1 - a) + image x a for blue, green and red in 32-bit floats, truncated; byte 3 of
// the screen stays. The one blend of blitAlpha and drawSprite, so both round the same way.
inline void blendOver(std::uint8_t* target, const std::uint8_t* bgra) {
    const float a = kAlpha.a[bgra[3]], keep = kAlpha.inverse[bgra[3]];
    for (int channel = 0; channel < 3; ++channel)
        target[channel] =
            static_cast<std::uint8_t>(static_cast<int>(target[channel] * keep + bgra[channel] * a));
}

// For each column c in [from, to) of one source row, the number of the screen pixel it lands on
// (x + y width), or -1 when that is off the screen or outside the rows: centre plus
// floor(cos dx - sin dy + 0.5), floor(sin dx + cos dy + 0.5), the same doubles and the same floor
// as the per-pixel formula.
inline void rowTargets(const double* cosineDx, const double* sineDx, double sineDy, double cosineDy, int from,
                       int to, const RowPlace& at, int* targets) {
    for (int c = from; c < to; ++c) {
        const int tx = at.cx + floorToInt(cosineDx[c] - sineDy + 0.5);
        const int ty = at.cy + floorToInt(sineDx[c] + cosineDy + 0.5);
        const bool off = !at.inside && (tx < 0 || tx >= at.width || ty < at.top || ty >= at.bottom);
        targets[c] = off ? -1 : tx + ty * at.width;
    }
}

// Per source pixel: image x a for blue, green, red and 0, then 1 - a four times (FrameTables).
inline void fillPixelTerms(const std::uint8_t* pixels, long available, float* terms) {
    for (long i = 0; i < available; ++i) {
        const std::uint8_t* p = pixels + i * 4;
        float* t = terms + i * 8;
        const float a = kAlpha.a[p[3]], keep = kAlpha.inverse[p[3]];
        t[0] = p[0] * a, t[1] = p[1] * a, t[2] = p[2] * a, t[3] = 0.0f;
        t[4] = t[5] = t[6] = t[7] = keep;
    }
}

} // namespace drawkernels::portable

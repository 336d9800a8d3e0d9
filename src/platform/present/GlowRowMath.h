// GlowRowMath: the glow's arithmetic for one byte or one pixel, shared by every tier of
// GlowSteps (the plain tier is made of nothing else; the wide tiers take their row ends from it),
// so the ends of a row can never drift from the middle.
#pragma once

#include "platform/present/GlowSteps.h"

#include <algorithm>
#include <cstdint>

namespace glowmath {

// Exact round(x / 255) for 0 <= x <= 65535.
inline int div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Byte i of a row of bytes blurred along the row (neighbours 4 bytes apart), black beyond it.
inline std::uint8_t blurByte(const std::uint8_t* in, int bytes, int i) {
    int sum = 0;
    for (int k = 0; k < 5; ++k) {
        const int at = i + 4 * (k - 2);
        if (at >= 0 && at < bytes)
            sum += GlowSteps::kBlurTaps[k] * in[at];
    }
    return std::uint8_t(div255(sum));
}

// The four output pixels of level pixel i in GlowSteps::enlargeAddRow.
inline void enlargePixel(const std::uint8_t* upper, const std::uint8_t* lower, int upperEighths,
                         const std::uint8_t* under, std::uint8_t* out, int levelPixels, int i) {
    for (int phase = 0; phase < 4; ++phase) {
        const int left = phase < 2 ? std::max(i - 1, 0) : i;
        const int right = phase < 2 ? i : std::min(i + 1, levelPixels - 1);
        const int leftEighths = GlowSteps::kEnlargeEighths[phase];
        const int x = 4 * i + phase;
        for (int c = 0; c < 4; ++c) {
            auto column = [&](int p) {
                return upperEighths * upper[4 * p + c] + (8 - upperEighths) * lower[4 * p + c];
            };
            const int light = (leftEighths * column(left) + (8 - leftEighths) * column(right) + 32) >> 6;
            out[4 * x + c] = std::uint8_t(std::min(255, under[4 * x + c] + light));
        }
    }
}

} // namespace glowmath

// The glow's row operations one byte at a time: the reference every wider tier is held to, and
// the steps of processors without SSE2.
#include "platform/present/GlowRowMath.h"

namespace {

using Byte = std::uint8_t;
using glowmath::div255;

void halveRow(const Byte* above, const Byte* below, Byte* out, int outPixels, Byte threshold) {
    // Values at or under the threshold give 0 rather than wrapping. With threshold 128, the four
    // values 200, 130, 128 and 90 become 72, 2, 0 and 0, and (74 + 2) >> 2 = 19.
    auto lit = [threshold](Byte v) { return v > threshold ? v - threshold : 0; };
    for (int i = 0; i < outPixels; ++i) {
        const Byte* a = above + 8 * i;
        const Byte* b = below + 8 * i;
        for (int c = 0; c < 3; ++c)
            out[4 * i + c] = Byte((lit(a[c]) + lit(a[4 + c]) + lit(b[c]) + lit(b[4 + c]) + 2) >> 2);
        out[4 * i + 3] = 0;
    }
}

void blurRow(const Byte* in, Byte* out, int pixels) {
    // out must not overlap in: each byte still needs the unblurred pixels before it.
    for (int i = 0; i < 4 * pixels; ++i)
        out[i] = glowmath::blurByte(in, 4 * pixels, i);
}

void blurColumn(const Byte* const rows[5], Byte* out, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        int sum = 0;
        for (int k = 0; k < 5; ++k)
            sum += GlowSteps::kBlurTaps[k] * rows[k][i];
        // The taps add up to 255, so sum is at most 65025, within div255's exact range.
        out[i] = Byte(div255(sum));
    }
}

void weighRow(const Byte* in, Byte* out, int bytes, int factor, int doublings) {
    // Clamped after the doublings: 100 at factor 255 doubled twice is 400, stored as 255.
    for (int i = 0; i < bytes; ++i)
        out[i] = Byte(std::min(255, div255(in[i] * factor) << doublings));
}

void enlargeAddRow(const Byte* upper, const Byte* lower, int upperEighths, const Byte* under, Byte* out,
                   int levelPixels) {
    for (int i = 0; i < levelPixels; ++i)
        glowmath::enlargePixel(upper, lower, upperEighths, under, out, levelPixels, i);
}

} // namespace

// The entries follow the order of GlowSteps' function pointers.
extern const GlowSteps kGlowStepsPlain = {halveRow, blurRow, blurColumn, weighRow, enlargeAddRow};

// AlphaTable: alpha / 255 as a 32-bit float, and 1 - alpha / 255, for every alpha byte: the very
// values a blend would compute pixel by pixel, looked up instead. One table for every tier and
// the per-frame blend terms, so all of them multiply by the same floats.
#pragma once

namespace drawkernels {

struct AlphaTable {
    float a[256];
    float inverse[256];
    AlphaTable() {
        for (int i = 0; i < 256; ++i) {
            a[i] = i / 255.0f;
            inverse[i] = 1.0f - a[i];
        }
    }
};
inline const AlphaTable kAlpha;

} // namespace drawkernels

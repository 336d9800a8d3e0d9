/*
 * Computes a picture's glow on the CPU and adds it back. gather takes the threshold off while
 * halving the picture, halves three more times, weighs and blurs two of the levels, and leaves
 * their mix in mixedLevel; addOnto enlarges whatever the last gather left there. The levels and
 * blur scratch are members reused by each gather, and the pixel arithmetic goes through the
 * GlowSteps table passed in.
 */
#include "platform/present/Glow.h"

#include <algorithm>

// Tuned by looking at the arena and the menus: the border, bullets, sparks, ships and enemies
// shine, and the menus' neon keeps its shape; the dim grid (about 68, 76, 102) stays under the
// threshold, so the arena's floor stays black rather than turning to fog. A lower threshold
// (96) made the title's halo a pink fog.
const Glow::Look Glow::kLook = {
    /*threshold*/ 128,
    /*narrowFactor*/ 255, /*narrowDoublings*/ 2,
    /*wideFactor*/ 255,   /*wideDoublings*/ 1,
};

bool Glow::fits(int width, int height) {
    // Multiples of 16 keep all four halvings exact, and make a sixteenth row enlarged four times
    // exactly as long as a quarter row: 1280 gives 80, and 4 x 80 = 320.
    return width > 0 && height > 0 && width % 16 == 0 && height % 16 == 0;
}

Glow::Glow(int width, int height) : pictureWidth(width), pictureHeight(height) {
    half.resize(width / 2, height / 2);
    quarter.resize(width / 4, height / 4);
    eighth.resize(width / 8, height / 8);
    sixteenth.resize(width / 16, height / 16);
    weighed.resize(width / 4, height / 4);
    across.resize(width / 4, height / 4);
    narrow.resize(width / 4, height / 4);
    wide.resize(width / 16, height / 16);
    mixedLevel.resize(width / 4, height / 4);
    blackRow.assign(std::size_t(width / 4) * 4, 0);
}

void Glow::halve(const Level& from, Level& to, const GlowSteps& steps) {
    for (int y = 0; y < to.height; ++y)
        steps.halveRow(from.row(2 * y), from.row(2 * y + 1), to.row(y), to.width, 0);
}

void Glow::weighAndBlur(const Level& from, int factor, int doublings, Level& to, const GlowSteps& steps) {
    const int w = from.width, h = from.height;
    for (int y = 0; y < h; ++y) {
        // Rows are packed at from's width, not the scratch level's own, so the sixteenth level
        // uses just the front of the buffer; acrossRow must step by the same amount.
        std::uint8_t* row = weighed.pixels.data() + std::size_t(y) * w * 4;
        steps.weighRow(from.row(y), row, w * 4, factor, doublings);
        steps.blurRow(row, across.pixels.data() + std::size_t(y) * w * 4, w);
    }
    auto acrossRow = [&](int y) -> const std::uint8_t* {
        return y < 0 || y >= h ? blackRow.data() : across.pixels.data() + std::size_t(y) * w * 4;
    };
    // Needs across finished for the whole level, since each output row reads two rows ahead.
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* const rows[5] = {acrossRow(y - 2), acrossRow(y - 1), acrossRow(y),
                                             acrossRow(y + 1), acrossRow(y + 2)};
        steps.blurColumn(rows, to.row(y), w * 4);
    }
}

void Glow::rowsUnder(const Level& level, int y, const std::uint8_t*& upper, const std::uint8_t*& lower,
                     int& upperEighths) {
    // Row 5 gives j 1, phase 1: row 0 at 1 eighth and row 1 at 7. Row 6 gives phase 2: row 1 at 7
    // eighths and row 2 at 1. At the level's edges both pointers name the same row.
    const int j = y / 4, phase = y % 4;
    const int top = phase < 2 ? std::max(j - 1, 0) : j;
    const int bottom = phase < 2 ? j : std::min(j + 1, level.height - 1);
    upper = level.row(top);
    lower = level.row(bottom);
    upperEighths = GlowSteps::kEnlargeEighths[phase];
}

void Glow::gather(const std::uint8_t* picture, int pitch, const GlowSteps& steps) {
    // The threshold comes off here alone, before averaging: one 255 among three blacks leaves (127
    // + 2) >> 2 = 32, where averaging first would give 64 and lose it under 128.
    for (int y = 0; y < half.height; ++y)
        steps.halveRow(picture + std::size_t(2 * y) * pitch, picture + std::size_t(2 * y + 1) * pitch,
                       half.row(y), half.width, kLook.threshold);
    halve(half, quarter, steps);
    halve(quarter, eighth, steps);
    halve(eighth, sixteenth, steps);
    weighAndBlur(quarter, kLook.narrowFactor, kLook.narrowDoublings, narrow, steps);
    weighAndBlur(sixteenth, kLook.wideFactor, kLook.wideDoublings, wide, steps);
    for (int y = 0; y < mixedLevel.height; ++y) {
        const std::uint8_t *upper, *lower;
        int upperEighths;
        rowsUnder(wide, y, upper, lower, upperEighths);
        steps.enlargeAddRow(upper, lower, upperEighths, narrow.row(y), mixedLevel.row(y), wide.width);
    }
}

void Glow::addOnto(const std::uint8_t* picture, int pitch, std::uint8_t* out, int outPitch,
                   const GlowSteps& steps) const {
    for (int y = 0; y < pictureHeight; ++y) {
        const std::uint8_t *upper, *lower;
        int upperEighths;
        rowsUnder(mixedLevel, y, upper, lower, upperEighths);
        steps.enlargeAddRow(upper, lower, upperEighths, picture + std::size_t(y) * pitch,
                            out + std::size_t(y) * outPitch, mixedLevel.width);
    }
}

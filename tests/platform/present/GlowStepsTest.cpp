// The glow's row operations: every tier this processor runs gives the plain tier's bytes, at row
// lengths that reach the wide loops and their tails, including the extremes of every byte.
#include "platform/present/GlowSteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tier = GlowSteps::Tier;

const GlowSteps& plain() {
    return GlowSteps::forTier(Tier::Plain);
}

// The wide tiers this processor can run (the plain one is the reference).
std::vector<Tier> wideTiers() {
    std::vector<Tier> tiers;
    for (Tier t : {Tier::Sse2, Tier::Avx2})
        if (t <= GlowSteps::processorTier())
            tiers.push_back(t);
    return tiers;
}
const char* tierName(Tier t) {
    return t == Tier::Avx2 ? "AVX2" : t == Tier::Sse2 ? "SSE2" : "plain";
}

// Random bytes, a third of them 0 or 255, so saturation and the threshold's floor both happen.
Bytes randomBytes(std::size_t n, std::mt19937& random) {
    Bytes b(n);
    for (auto& v : b) {
        const unsigned r = random() % 6;
        v = r == 0 ? 0 : r == 1 ? 255 : std::uint8_t(random());
    }
    return b;
}

// Pixel counts: a single pixel, less than one wide step, exactly one, steps and odd tails, and
// the glow's own row widths (320, 80 and the picture's 1280 halved to 640).
const int kPixelCounts[] = {1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 80, 320, 640};

TEST(GlowSteps, EveryTierGivesThePlainBytes) {
    ASSERT_FALSE(wideTiers().empty()) << "an x86-64 processor has SSE2 at least";
    std::mt19937 random(7);
    for (Tier tier : wideTiers()) {
        const GlowSteps& wide = GlowSteps::forTier(tier);
        for (int pixels : kPixelCounts) {
            SCOPED_TRACE(std::string(tierName(tier)) + ", " + std::to_string(pixels) + " pixels");
            const int bytes = 4 * pixels;
            const Bytes above = randomBytes(8 * pixels, random), below = randomBytes(8 * pixels, random);
            const Bytes in = randomBytes(bytes, random);
            Bytes expected(bytes), got(bytes);

            for (std::uint8_t threshold : {0, 1, 128, 255}) {
                SCOPED_TRACE("halving at threshold " + std::to_string(threshold));
                plain().halveRow(above.data(), below.data(), expected.data(), pixels, threshold);
                wide.halveRow(above.data(), below.data(), got.data(), pixels, threshold);
                EXPECT_EQ(got, expected);
            }
            plain().blurRow(in.data(), expected.data(), pixels);
            wide.blurRow(in.data(), got.data(), pixels);
            EXPECT_EQ(got, expected) << "blur along the row";

            const Bytes rows[5] = {randomBytes(bytes, random), randomBytes(bytes, random), in,
                                   randomBytes(bytes, random), randomBytes(bytes, random)};
            const std::uint8_t* const pointers[5] = {rows[0].data(), rows[1].data(), rows[2].data(),
                                                     rows[3].data(), rows[4].data()};
            plain().blurColumn(pointers, expected.data(), bytes);
            wide.blurColumn(pointers, got.data(), bytes);
            EXPECT_EQ(got, expected) << "blur down the column";

            for (int factor : {0, 1, 128, 255})
                for (int doublings : {0, 1, 3, 7}) {
                    SCOPED_TRACE("weighed by " + std::to_string(factor) + " and " +
                                 std::to_string(doublings) + " doublings");
                    plain().weighRow(in.data(), expected.data(), bytes, factor, doublings);
                    wide.weighRow(in.data(), got.data(), bytes, factor, doublings);
                    EXPECT_EQ(got, expected);
                }

            const Bytes under = randomBytes(4 * bytes, random);
            Bytes expectedRow(4 * bytes), gotRow(4 * bytes);
            for (int eighths = 0; eighths <= 8; ++eighths) {
                SCOPED_TRACE("enlarged with " + std::to_string(eighths) + " eighths of the upper row");
                plain().enlargeAddRow(in.data(), rows[1].data(), eighths, under.data(), expectedRow.data(),
                                      pixels);
                wide.enlargeAddRow(in.data(), rows[1].data(), eighths, under.data(), gotRow.data(), pixels);
                EXPECT_EQ(gotRow, expectedRow);
                gotRow = under; // and in place, as the stage adds onto a row it owns
                wide.enlargeAddRow(in.data(), rows[1].data(), eighths, gotRow.data(), gotRow.data(), pixels);
                EXPECT_EQ(gotRow, expectedRow) << "in place";
            }
        }
    }
}

// The reference itself, on cases small enough to work out by hand.
TEST(GlowSteps, ThePlainStepsDoWhatTheySay) {
    // Halving: (200-100) + (100-100, floored) + (255-100) + (0) over four, rounded: (100+155+2)/4.
    const Bytes above = {200, 0, 0, 77, 100, 0, 0, 77}, below = {255, 0, 0, 77, 50, 0, 0, 77};
    Bytes out(4);
    plain().halveRow(above.data(), below.data(), out.data(), 1, 100);
    EXPECT_EQ(out, (Bytes{64, 0, 0, 0})) << "byte 3 of a level is always 0";

    // A lone bright byte blurs into the 1-4-6-4-1 taps, in 255ths, black beyond the row.
    Bytes row(4 * 7, 0), blurred(4 * 7);
    row[4 * 3] = 255;
    plain().blurRow(row.data(), blurred.data(), 7);
    const int expected[7] = {0, 16, 64, 95, 64, 16, 0};
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(blurred[4 * p], expected[p]) << "pixel " << p;
    row.assign(4 * 2, 0);
    row[0] = 255;
    plain().blurRow(row.data(), blurred.data(), 2);
    EXPECT_EQ(blurred[0], 95) << "what falls off the row's end is lost, not folded back";
    EXPECT_EQ(blurred[4], 64);

    // Weighing saturates rather than wrapping.
    const Bytes bright = {200, 100, 1, 0};
    Bytes weighed(4);
    plain().weighRow(bright.data(), weighed.data(), 4, 255, 1);
    EXPECT_EQ(weighed, (Bytes{255, 200, 2, 0}));

    // Enlarging a level of one pixel gives four equal pixels; a step between two pixels is
    // sampled at the output centres: 5/8, 7/8 of the nearer one (a GPU's bilinear filter).
    const Bytes level = {0, 0, 0, 0, 64, 0, 0, 0}, zero(32, 0);
    Bytes enlarged(32);
    plain().enlargeAddRow(level.data(), level.data(), 8, zero.data(), enlarged.data(), 2);
    const int ramp[8] = {0, 0, 8, 24, 40, 56, 64, 64};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(enlarged[4 * x], ramp[x]) << "output pixel " << x;
}

} // namespace

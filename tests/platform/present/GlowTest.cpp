// The glow stage: dark and dim pictures get no light, a bright spot lights its surroundings in
// its own hue and only nearby, every tier lights a busy picture as the plain one does, and the
// picture's own bytes and byte 3 come through untouched.
#include "platform/present/Glow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
// Both sides are whole multiples of 16 (80 and 45 of them), which the stage's size check asks for.
constexpr int kW = 1280, kH = 720;

// Rows are packed with no padding, so the stride is kW * 4, and the bytes run blue, green, red,
// then byte 3.
struct Picture {
    Bytes pixels = Bytes(std::size_t(kW) * kH * 4, 0);
    void fill(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint8_t x) {
        for (std::size_t p = 0; p < pixels.size(); p += 4)
            pixels[p] = b, pixels[p + 1] = g, pixels[p + 2] = r, pixels[p + 3] = x;
    }
    // Leaves byte 3 as it was, so a picture filled with 0x55 there keeps it under the lines drawn
    // later. The index is not checked: x must be below kW and y below kH.
    void set(int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        std::uint8_t* p = &pixels[(std::size_t(y) * kW + x) * 4];
        p[0] = b, p[1] = g, p[2] = r;
    }
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * kW + x) * 4]; }
};

// The picture with the light added, by the steps given.
Bytes lit(Glow& glow, const Picture& picture, const GlowSteps& steps) {
    Bytes out(picture.pixels.size());
    // gather comes first: it is given no output buffer, so the light it finds stays inside the
    // glow object, and addOnto then lays that light over the picture. Callers also read
    // glow.light() after this for the same reason.
    glow.gather(picture.pixels.data(), kW * 4, steps);
    glow.addOnto(picture.pixels.data(), kW * 4, out.data(), kW * 4, steps);
    return out;
}

TEST(Glow, DarkAndDimPicturesGetNoLight) {
    // Using the threshold itself as a colour pins the boundary: a channel must be above it, not
    // equal to it, to give light.
    const std::uint8_t t = Glow::kLook.threshold;
    const struct {
        const char* name;
        std::uint8_t b, g, r;
    } cases[] = {
        {"black", 0, 0, 0},
        {"every channel at the threshold", t, t, t},
        {"a dim purple grid colour", 120, 60, 110},
    };
    Glow glow(kW, kH);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Picture picture;
        // A nonzero byte 3 makes the final comparison notice a stage that clears it, which a zero
        // would hide.
        picture.fill(c.b, c.g, c.r, 0x55);
        // Lines of it on black too: edges must not make light where the colour makes none.
        for (int x = 0; x < kW; x += 7)
            picture.set(x, 100, 0, 0, 0);
        const Bytes out = lit(glow, picture, GlowSteps::chosen());
        // The gathered light is checked as well as the output, so light too faint to change a
        // picture byte would still fail here.
        EXPECT_TRUE(
            std::all_of(glow.light().begin(), glow.light().end(), [](std::uint8_t v) { return v == 0; }));
        EXPECT_EQ(out, picture.pixels) << "no light: the picture exactly, byte 3 included";
    }
}

TEST(Glow, ABrightSpotLightsItsSurroundingsInItsHueAndOnlyNearby) {
    // A saturated blue 8 x 8 spot (with a little green above the threshold) on black.
    Picture picture;
    // The spot covers x 640 to 647 and y 400 to 407; the distances in the table below are measured
    // against that.
    for (int y = 400; y < 408; ++y)
        for (int x = 640; x < 648; ++x)
            picture.set(x, y, 255, 180, 40);
    Glow glow(kW, kH);
    const Bytes out = lit(glow, picture, GlowSteps::chosen());
    // This reads the output picture, not the stage's own light buffer. Away from the spot the
    // picture is black, so whatever is found there was added.
    auto light = [&](int x, int y, int c) { return int(out[(std::size_t(y) * kW + x) * 4 + c]); };

    // The picture already holds 255 here, so adding light has to saturate; wrapping would turn the
    // brightest place dark.
    EXPECT_EQ(light(643, 403, 0), 255) << "the spot itself stays at full blue";
    const struct {
        const char* name;
        int x, y;
        bool lit;
    } places[] = {
        {"just beside it", 651, 403, true},  {"just above it", 643, 396, true},
        {"20 pixels off", 667, 403, true},   {"36 pixels off, the wide light", 683, 403, true},
        {"100 pixels off", 747, 403, false}, {"across the picture", 100, 100, false},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(light(p.x, p.y, 0) > 0, p.lit) << "blue " << light(p.x, p.y, 0);
        EXPECT_EQ(light(p.x, p.y, 2), 0) << "red stayed under the threshold: it makes no light";
        EXPECT_LE(light(p.x, p.y, 1), light(p.x, p.y, 0)) << "the hue is the spot's: more blue than green";
    }
    EXPECT_GT(light(651, 403, 0), light(667, 403, 0)) << "it fades with distance";
    // The spot's centre lies between columns 643 and 644, hence the two starting points. With d =
    // 6 the columns are 637 and 650, both three pixels outside the spot.
    for (int d : {6, 12, 30})
        EXPECT_NEAR(light(643 - d, 403, 0), light(644 + d, 403, 0), 2) << "the same both sides, " << d;
}

TEST(Glow, EveryTierLightsABusyPictureAsThePlainStepsDo) {
    // Lines, sparks and a saturated blob: light everywhere, clamping where it bunches.
    std::mt19937 random(11);
    Picture picture;
    for (int i = 0; i < 3000; ++i)
        picture.set(int(random() % kW), int(random() % kH), std::uint8_t(random()), std::uint8_t(random()),
                    std::uint8_t(random()));
    for (int x = 0; x < kW; ++x)
        picture.set(x, 333, 255, 255, 255);
    for (int y = 0; y < kH; ++y)
        picture.set(17, y, 255, 40, 200);
    // Byte 3 becomes the low byte of the pixel's index (0, 1, 2 and so on, back to 0 at pixel
    // 256), so a byte taken from a neighbouring pixel would show.
    for (std::size_t p = 3; p < picture.pixels.size(); p += 4)
        picture.pixels[p] = std::uint8_t(p >> 2);

    // The reference stage keeps the plain tier's light for the comparison at the end, while the
    // other one is reused by the wide tiers and has to replace its light on each run.
    Glow reference(kW, kH), glow(kW, kH);
    const Bytes expected = lit(reference, picture, GlowSteps::forTier(GlowSteps::Tier::Plain));
    ASSERT_NE(expected, picture.pixels)
        << "the picture must actually be lit for the comparison to mean anything";
    for (std::size_t p = 3; p < expected.size(); p += 4)
        ASSERT_EQ(expected[p], picture.pixels[p]) << "byte 3 kept";
    for (GlowSteps::Tier tier : {GlowSteps::Tier::Sse2, GlowSteps::Tier::Avx2}) {
        // Running a tier above the processor's own would execute instructions it does not have, so
        // it is passed over.
        if (tier > GlowSteps::processorTier())
            continue;
        SCOPED_TRACE(tier == GlowSteps::Tier::Avx2 ? "AVX2" : "SSE2");
        EXPECT_EQ(lit(glow, picture, GlowSteps::forTier(tier)), expected);
        // Runs after lit, which refills glow's light. Comparing the light too catches differences
        // that saturation hides in the output.
        EXPECT_EQ(glow.light(), reference.light());
    }
}

// 721 is one over 45 sixteenths and 1288 is eight over 80. Zero and -16 leave no remainder when
// divided by 16, so they need a test of sign besides the one for divisibility.
TEST(Glow, OnlyPicturesInWholeSixteenthsFit) {
    const struct {
        int w, h;
        bool fits;
    } sizes[] = {{1280, 720, true},  {16, 16, true},  {1280, 721, false},
                 {1288, 720, false}, {0, 720, false}, {-16, 16, false}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        EXPECT_EQ(Glow::fits(s.w, s.h), s.fits);
    }
}

} // namespace

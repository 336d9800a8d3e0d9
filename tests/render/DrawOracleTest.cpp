// Draw's fast paths against plain versions written straight from the rules: drawSprite takes the
// cosine and sine once per call, the products once per row and column, floors without the library,
// clips whole boxes at once and blends three channels side by side; drawLine fills axis-aligned
// segments without stepping. Each must give the same screen bytes as its plain version.
#include "numeric/Trig.h"
#include "render/DrawFixture.h"

#include "numeric/Random.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
void plainSprite(std::vector<std::uint8_t>& screen, const Asset& image, float x, float y, int w, int h,
                 float angle) {
    const int ix = static_cast<int>(std::floor(x + 0.5)), iy = static_cast<int>(std::floor(y + 0.5));
    if (ix + w < 1 || ix >= 1280 || iy + h <= 0 || iy >= 720)
        return;
    const int cx = ix + w / 2, cy = iy + h / 2;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const int dx = c - w / 2, dy = r - h / 2;
            int tx = ix + c, ty = iy + r;
            if (angle != 0) {
                tx = cx + static_cast<int>(std::floor(trig::cos(double(angle)) * dx -
                                                      trig::sin(double(angle)) * dy + 0.5));
                ty = cy + static_cast<int>(std::floor(trig::sin(double(angle)) * dx +
                                                      trig::cos(double(angle)) * dy + 0.5));
            }
            if (tx < 0 || tx > 1279 || ty < 0 || ty > 719)
                continue;
            if (r * w + c >= image.width * image.height)
                continue; // a box larger than the image
            const std::uint8_t* s = image.pixels.get() + (r * w + c) * 4;
            if (s[3] == 0)
                continue;
            const float a = s[3] / 255.0f;
            std::uint8_t* t = screen.data() + (tx + ty * 1280) * 4;
            for (int channel = 0; channel < 3; ++channel)
                t[channel] =
                    static_cast<std::uint8_t>(static_cast<int>(t[channel] * (1 - a) + s[channel] * a));
        }
    }
}

// The plain line: step along the major axis with a floating-point error term, end pixel left out.
void plainLine(std::vector<std::uint8_t>& screen, int x0, int y0, int x1, int y1, LineColour colour) {
    const int dx = x1 - x0, dy = y1 - y0;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    float error = major / 2.0f;
    int x = x0, y = y0;
    for (int i = 0; i < major; ++i) {
        if (x >= 0 && x <= 1279 && y >= 0 && y <= 719) {
            std::uint8_t* t = screen.data() + (x + y * 1280) * 4;
            t[0] = colour.blue;
            t[1] = colour.green;
            t[2] = colour.red;
        }
        error -= std::abs(minor);
        if (error < 0) {
            (xMajor ? y : x) += minor < 0 ? -1 : 1;
            error += major;
        }
        ++(xMajor ? x : y);
    }
}

class DrawSpriteOracle : public DrawFixture {};
class DrawLineOracle : public DrawFixture {};

TEST_F(DrawLineOracle, AxisAlignedSegmentsMatchTheSteppedLine) {
    const auto value = [](int low, int high) { return low + Random::rand() % (high - low + 1); };
    for (std::uint8_t& b : headless.screen)
        b = static_cast<std::uint8_t>(Random::rand());
    std::vector<std::uint8_t> expected = headless.screen;
    for (int i = 0; i < 5000; ++i) {
        const int x0 = value(-200, 1480), y0 = value(-200, 920);
        const int length = i % 7 == 0 ? 0 : value(-300, 1500);
        const bool horizontal = i % 2 == 0;
        const int x1 = horizontal ? x0 + length : x0, y1 = horizontal ? y0 : y0 + length;
        const LineColour colour{std::uint8_t(value(0, 255)), std::uint8_t(value(0, 255)),
                                std::uint8_t(value(0, 255))};
        draw->drawLine(x0, y0, x1, y1, colour);
        plainLine(expected, x0, y0, x1, y1, colour);
    }
    std::size_t differing = 0;
    for (std::size_t b = 0; b < expected.size(); ++b)
        differing += headless.screen[b] != expected[b];
    EXPECT_EQ(differing, 0u);
}

TEST_F(DrawSpriteOracle, AgreesWithThePlainFormulaPixelForPixel) {
    // Image sizes and the box each is drawn in: square and odd sizes, a single pixel, long thin
    // strips, boxes larger than their image (only the image's own pixels are drawn) and sprites
    // big enough to hang over two screen edges at once.
    struct Case {
        int imageW, imageH, boxW, boxH;
    } cases[] = {{4, 4, 4, 4}, {16, 16, 16, 16}, {32, 32, 32, 32}, {8, 8, 8, 8},     {7, 5, 7, 5},
                 {2, 2, 2, 2}, {1, 1, 1, 1},     {33, 17, 33, 17}, {3, 40, 3, 40},   {64, 64, 64, 64},
                 {5, 5, 9, 7}, {6, 4, 4, 9},     {250, 3, 250, 3}, {31, 30, 31, 30}, {301, 200, 301, 200}};
    const int caseCount = static_cast<int>(sizeof cases / sizeof cases[0]);
    const auto byte = [] { return static_cast<std::uint8_t>(Random::rand() & 0xFF); };
    std::vector<int> indexes;
    for (const Case& s : cases) {
        // Every alpha occurs: 0 (skipped), 255 (replaces) and everything between.
        indexes.push_back(game->add(makeImage(s.imageW, s.imageH, [&](int, int) {
            const int pick = Random::rand() % 4;
            const std::uint8_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : byte();
            return Bgra{byte(), byte(), byte(), alpha};
        })));
    }
    for (std::uint8_t& b : headless.screen)
        b = byte();
    std::vector<std::uint8_t> expected = headless.screen;

    const float fixedAngles[] = {0.0f,  1.5707964f, -1.5707964f, 3.1415927f,
                                 1e-7f, 6.2831855f, 0.7853982f,  -1e-30f};
    const float edges[] = {-400.5f, -40.0f,   -0.5f,  -0.49f, 0.0f,   0.5f,
                           1279.5f, 1250.25f, 719.5f, 700.0f, 1500.0f};
    for (int i = 0; i < 6000; ++i) {
        const int pick = i % caseCount;
        const Case& size = cases[pick];
        const Asset& image = *game->assets[indexes[pick]];
        float x = (Random::rand() % 1400) - 60 + (Random::rand() % 100) / 100.0f;
        float y = (Random::rand() % 840) - 60 + (Random::rand() % 100) / 100.0f;
        // Now and then right on an edge, a half, or far enough out that nothing lands.
        if (i % 7 == 3)
            x = edges[Random::rand() % 11] - size.boxW / 2;
        if (i % 11 == 5)
            y = edges[Random::rand() % 11] - size.boxH / 2;
        const float angle =
            i % 10 == 0 ? fixedAngles[(i / 10) % 8] : (Random::rand() % 20000 - 10000) / 1000.0f;
        draw->drawSprite(x, y, size.boxW, size.boxH, indexes[pick], angle, 0);
        plainSprite(expected, image, x, y, size.boxW, size.boxH, angle);
    }
    ASSERT_EQ(headless.screen.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t b = 0; b < expected.size(); ++b)
        differing += headless.screen[b] != expected[b];
    EXPECT_EQ(differing, 0u);
}

// blitAlpha shares the blend: positions rounded half up, off-screen pixels skipped, alpha 0 kept.
TEST_F(DrawSpriteOracle, BlitAlphaAgreesWithThePlainBlend) {
    const auto byte = [] { return static_cast<std::uint8_t>(Random::rand() & 0xFF); };
    for (std::uint8_t& b : headless.screen)
        b = byte();
    std::vector<std::uint8_t> expected = headless.screen;
    for (int i = 0; i < 400; ++i) {
        const int w = 1 + Random::rand() % 90, h = 1 + Random::rand() % 90;
        std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
        for (std::uint8_t& b : pixels)
            b = byte();
        for (std::size_t p = 3; p < pixels.size(); p += 16)
            pixels[p] = 0;
        const float x = (Random::rand() % 1500) - 150 + (Random::rand() % 4) / 4.0f;
        const float y = (Random::rand() % 940) - 150 + (Random::rand() % 4) / 4.0f;
        draw->blitAlpha(x, y, w, h, pixels.data());
        const int ix = static_cast<int>(std::floor(x + 0.5)), iy = static_cast<int>(std::floor(y + 0.5));
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const int tx = ix + c, ty = iy + r;
                const std::uint8_t* s = pixels.data() + (std::size_t(r) * w + c) * 4;
                if (tx < 0 || tx > 1279 || ty < 0 || ty > 719 || s[3] == 0)
                    continue;
                const float a = s[3] / 255.0f;
                std::uint8_t* t = expected.data() + (tx + ty * 1280) * 4;
                for (int channel = 0; channel < 3; ++channel)
                    t[channel] =
                        static_cast<std::uint8_t>(static_cast<int>(t[channel] * (1 - a) + s[channel] * a));
            }
    }
    std::size_t differing = 0;
    for (std::size_t b = 0; b < expected.size(); ++b)
        differing += headless.screen[b] != expected[b];
    EXPECT_EQ(differing, 0u);
}

// Every image pixel over every screen value, one alpha at a time: the blend's rounding checked
// exhaustively rather than by sampling.
TEST_F(DrawSpriteOracle, BlendsEveryAlphaOverEveryScreenValueLikeThePlainFormula) {
    const int index = game->add(makeImage(256, 1, [](int c, int) {
        return Bgra{std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c * 7), 0};
    }));
    Asset& image = *game->assets[index];
    for (int alpha = 1; alpha < 256; ++alpha) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        for (int c = 0; c < 256; ++c)
            image.pixels[std::size_t(c) * 4 + 3] = std::uint8_t(alpha);
        // Row y holds screen value y in every channel under the strip.
        for (int y = 0; y < 256; ++y)
            for (int c = 0; c < 256; ++c)
                std::memset(at(100 + c, y), y, 4);
        std::vector<std::uint8_t> expected = headless.screen;
        for (int y = 0; y < 256; ++y) {
            draw->drawSprite(100.0f, float(y), 256, 1, index, 0.0f, 0);
            plainSprite(expected, image, 100.0f, float(y), 256, 1, 0.0f);
        }
        ASSERT_TRUE(headless.screen == expected);
    }
}
} // namespace

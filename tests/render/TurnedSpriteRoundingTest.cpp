// Turned sprites whose targets sit on or next to a rounding boundary: angles whose cosine or sine
// is nearly a half, nearly zero or nearly one, where a floor worked out any other way than the
// per-pixel formula's doubles may land a pixel one off. Every box size, from one pixel to boxes too
// wide for the fast floor, at places off every edge and across the drawing bands, recorded or drawn
// at once, must leave the screen byte for byte as the literal reference does.
#include "render/DrawFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class TurnedSpriteRounding : public DrawFixture {
  protected:
    void SetUp() override {
        DrawFixture::SetUp();
        // Alpha never 0 or 255 away from the ends, so a pixel landing one off always shows, even
        // under sprites drawn later.
        const auto pixel = [&](int, int) {
            return Bgra{byte(), byte(), byte(), std::uint8_t(byte() % 8 == 0 ? 0 : 1 + byte() % 254)};
        };
        for (const Size& s : sizes)
            images.push_back(game->add(makeImage(s.imageW, s.imageH, pixel)));
        background.resize(1280 * 720 * 4);
        for (std::uint8_t& b : background)
            b = byte();
    }

    std::uint8_t byte() {
        state = state * 1664525u + 1013904223u;
        return std::uint8_t(state >> 24);
    }

    struct Size {
        int imageW, imageH, boxW, boxH;
    };
    // The last three are too wide or tall for the fast floor's range: the exact path alone.
    const std::vector<Size> sizes = {
        {1, 1, 1, 1},       {2, 2, 2, 2},       {3, 3, 3, 3},        {4, 4, 4, 4},   {7, 5, 7, 5},
        {16, 16, 16, 16},   {32, 32, 32, 32},   {33, 17, 33, 17},    {5, 40, 5, 40}, {64, 9, 64, 9},
        {4100, 2, 4100, 2}, {3, 4100, 3, 4100}, {16, 16, 6000, 6000}};

    // Every size at the centre, across a band edge, over each screen edge and corner, and just
    // beyond each edge.
    void drawAll(float angle) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const int w = sizes[i].boxW, h = sizes[i].boxH;
            const float places[][2] = {{640.0f - w / 2, 360.0f - h / 2}, {300.0f, 120.0f - h / 2},
                                       {float(-w / 2), 200.0f},          {1280.0f - w / 2, 500.0f},
                                       {900.0f, float(-h / 2)},          {100.0f, 720.0f - h / 2},
                                       {float(-w / 2), float(-h / 2)},   {1280.0f - w / 2, 720.0f - h / 2},
                                       {float(-w - 1), 50.0f},           {1281.0f, 600.0f},
                                       {700.0f, float(-h - 1)},          {20.0f, 721.0f}};
            for (const auto& p : places)
                draw->drawSprite(p[0], p[1], w, h, images[i], angle, 0);
        }
    }

    enum class Way { Recorded, AtOnce, Literal };
    std::vector<std::uint8_t> screenAfter(float angle, Way way) {
        headless.screen = background;
        draw->literal = way == Way::Literal;
        if (way == Way::Recorded)
            draw->beginFrame();
        drawAll(angle);
        if (way == Way::Recorded)
            draw->finishFrame();
        draw->literal = false;
        return headless.screen;
    }

    std::uint32_t state = 7;
    std::vector<int> images;
    std::vector<std::uint8_t> background;
};

std::size_t differingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

TEST_F(TurnedSpriteRounding, AnglesOnTheRoundingBoundaryMatchTheLiteralReference) {
    const double pi = 3.14159265358979323846;
    // Cosine or sine a half (pi/6, pi/3 and their mirrors), equal (pi/4), zero or one (the right
    // angles), and angles a hair from 0.
    const double bases[] = {pi / 6,     pi / 4, pi / 3,  pi / 2,  2 * pi / 3, 3 * pi / 4,
                            5 * pi / 6, pi,     -pi / 3, -pi / 2, 3 * pi / 2, 2 * pi};
    std::vector<float> angles = {1e-7f, -1e-7f, 1e-30f, 0.001f};
    for (double base : bases) {
        const float nearest = float(base);
        angles.push_back(std::nextafter(nearest, -10.0f));
        angles.push_back(nearest);
        angles.push_back(std::nextafter(nearest, 10.0f));
    }
    draw->setDrawingThreads(2);
    for (float angle : angles) {
        SCOPED_TRACE("angle " + std::to_string(double(angle)));
        const std::vector<std::uint8_t> expected = screenAfter(angle, Way::Literal);
        ASSERT_GT(differingBytes(expected, background), 10000u) << "the sprites drew too little to tell";
        for (BlendTier widest : kEveryBlendWay) {
            TierChoice::widest = widest; // each way the processor has, widest first
            EXPECT_EQ(differingBytes(expected, screenAfter(angle, Way::Recorded)), 0u)
                << "recorded frame, blends " << activeTierName();
        }
        TierChoice::widest = BlendTier::Avx512;
        EXPECT_EQ(differingBytes(expected, screenAfter(angle, Way::AtOnce)), 0u) << "drawn at once";
    }
}

} // namespace

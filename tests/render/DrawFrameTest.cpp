// Recorded frames against drawing at once: random scenes of every pixel-writing call, recorded and
// then written band by band over one, two and three threads, must leave the screen byte for byte
// as the same calls made one at a time, and the literal reference must agree with both. A skipped
// or discarded frame writes nothing, yet the calls still answer as before.
#include "render/DrawFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class DrawFrame : public DrawFixture {
  protected:
    void SetUp() override {
        DrawFixture::SetUp();
        std::uint32_t s = 99;
        const auto byte = [&] {
            s = s * 1664525u + 1013904223u;
            return std::uint8_t(s >> 24);
        };
        // Mostly see-through, some opaque, the rest between: every branch of the blend.
        const auto anyPixel = [&](int, int) {
            const int pick = byte() % 4;
            return Bgra{byte(), byte(), byte(), std::uint8_t(pick == 0 ? 0 : pick == 1 ? 255 : byte())};
        };
        const int sizes[][2] = {{32, 32}, {16, 16}, {4, 4}, {1, 1}, {7, 5}, {33, 17}, {301, 200}, {3, 90}};
        for (const auto& size : sizes)
            images.push_back(game->add(makeImage(size[0], size[1], anyPixel)));
        auto strip = makeImage(64, 8, anyPixel);
        strip->cutFrames();
        framed = game->add(strip);
        for (int i = 0; i < 3; ++i) {
            const int w = 40 + 300 * i, h = 30 + 200 * i;
            std::vector<std::uint8_t> p(std::size_t(w) * h * 4);
            for (std::uint8_t& b : p)
                b = byte();
            blits.push_back({w, h, std::move(p)});
        }
        background.resize(1280 * 720 * 4);
        for (std::uint8_t& b : background)
            b = byte();
    }

    std::uint32_t seed = 1;
    int next(int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % std::uint32_t(range));
    }
    float place(int low, int high) { return float(low + next(high - low)) + float(next(4)) / 4.0f; }

    // The same calls for a given seed; the answers of setPixel, in order.
    std::vector<bool> paint(std::uint32_t sceneSeed) {
        seed = sceneSeed;
        std::vector<bool> answers;
        const float nan = std::numeric_limits<float>::quiet_NaN(),
                    inf = std::numeric_limits<float>::infinity();
        const float oddAngles[] = {0.0f, 1.5707964f, -3.1415927f, 1e-7f, nan, inf, 3e9f, -1e-30f};
        for (int i = 0; i < 2500; ++i) {
            const int kind = next(100);
            if (i == 0 || kind == 0) {
                draw->clear();
            } else if (kind < 3) {
                draw->drawGrid(nullptr);
            } else if (kind < 10) {
                answers.push_back(draw->setPixel(next(1300) - 10, next(740) - 10, std::uint8_t(next(256)),
                                                 std::uint8_t(next(256)), std::uint8_t(next(256))));
            } else if (kind < 20) {
                const int x0 = next(1600) - 160, y0 = next(1000) - 140, length = next(900) - 100;
                const LineColour colour{std::uint8_t(next(256)), std::uint8_t(next(256)),
                                        std::uint8_t(next(256))};
                switch (next(3)) {
                case 0:
                    draw->drawLine(x0, y0, x0 + length, y0, colour);
                    break;
                case 1:
                    draw->drawLine(x0, y0, x0, y0 + length, colour);
                    break;
                default:
                    draw->drawLine(x0, y0, x0 + length, y0 + next(300) - 150, colour);
                    break;
                }
            } else if (kind < 22) {
                const Blit& b = blits[std::size_t(next(3))];
                const bool corner = next(2) == 0;
                draw->blitOpaque(corner ? 0.0f : place(-100, 1300), corner ? 0.0f : place(-100, 740), b.w,
                                 b.h, b.pixels.data());
            } else if (kind < 27) {
                const Blit& b = blits[std::size_t(next(3))];
                draw->blitAlpha(place(-400, 1300), place(-300, 740), b.w, b.h, b.pixels.data());
            } else {
                const bool cut = next(8) == 0;
                const int image = cut ? framed : images[std::size_t(next(int(images.size())))];
                const Asset& asset = *game->assets[std::size_t(image)];
                // Now and then a box larger or shorter than the image, or a frame that was never cut.
                const int w = cut ? 4 : asset.width + (next(6) == 0 ? next(9) : 0);
                const int h = cut ? 4
                                  : asset.height + (next(6) == 0   ? next(9)
                                                    : next(6) == 0 ? -next(asset.height)
                                                                   : 0);
                const float angle = next(5) == 0 ? oddAngles[next(8)] : float(next(20000) - 10000) / 1000.0f;
                draw->drawSprite(place(-350, 1300), place(-250, 740), w, h, image, angle,
                                 cut ? next(34) - 1 : 0);
            }
        }
        return answers;
    }

    // The screen the scene leaves, drawn at once or recorded and written over `threads`.
    std::vector<std::uint8_t> screenAfter(std::uint32_t sceneSeed, int threads, std::vector<bool>& answers) {
        headless.screen = background;
        if (threads > 0) {
            draw->setDrawingThreads(threads);
            draw->beginFrame();
        }
        answers = paint(sceneSeed);
        if (threads > 0) {
            EXPECT_TRUE(draw->recording());
            draw->finishFrame();
            EXPECT_FALSE(draw->recording());
        }
        return headless.screen;
    }

    void dentGrid() {
        for (GridPoint& p : draw->gridPoints) {
            p.x += float(next(39) - 19);
            p.y += float(next(39) - 19);
        }
    }

    struct Blit {
        int w, h;
        std::vector<std::uint8_t> pixels;
    };
    std::vector<int> images;
    int framed = 0;
    std::vector<Blit> blits;
    std::vector<std::uint8_t> background;
};

std::size_t differingBytes(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST_F(DrawFrame, RecordedScenesMatchDrawingAtOnceOnAnyNumberOfThreads) {
    for (std::uint32_t sceneSeed : {3u, 17u, 40u, 1234u}) {
        SCOPED_TRACE("scene " + std::to_string(sceneSeed));
        seed = sceneSeed;
        dentGrid();
        std::vector<bool> expectedAnswers, answers;
        const std::vector<std::uint8_t> expected = screenAfter(sceneSeed, 0, expectedAnswers);
        ASSERT_GT(differingBytes(expected, background), 100000u) << "the scene drew too little to tell";
        // Recorded frames blend with the widest steps the processor has: each narrower way is held
        // to the same bytes too.
        for (BlendTier widest : kEveryBlendWay) {
            TierChoice::widest = widest;
            for (int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, blends " + std::string(activeTierName()));
                const std::vector<std::uint8_t> recorded = screenAfter(sceneSeed, threads, answers);
                EXPECT_EQ(differingBytes(expected, recorded), 0u);
                EXPECT_EQ(answers, expectedAnswers);
            }
        }
        TierChoice::widest = BlendTier::Avx512;
        draw->literal = true;
        EXPECT_EQ(differingBytes(expected, screenAfter(sceneSeed, 0, answers)), 0u)
            << "the literal reference";
        draw->literal = false;
    }
}

// The bands follow the work: frames crowded into the top rows move the split between two bands
// up, and the scenes after them, written over the moved split, still match drawing at once.
TEST_F(DrawFrame, ScenesAfterLopsidedFramesStillMatch) {
    draw->setDrawingThreads(2);
    for (int frame = 0; frame < 12; ++frame) {
        draw->beginFrame();
        draw->clear();
        for (int i = 0; i < 600; ++i)
            draw->drawSprite(place(0, 1248), place(-16, 40), 32, 32, images[0], 0.7f, 0);
        draw->finishFrame();
    }
    for (std::uint32_t sceneSeed : {17u, 40u}) {
        SCOPED_TRACE("scene " + std::to_string(sceneSeed));
        std::vector<bool> expectedAnswers, answers;
        const std::vector<std::uint8_t> expected = screenAfter(sceneSeed, 0, expectedAnswers);
        headless.screen = background;
        draw->beginFrame();
        answers = paint(sceneSeed);
        draw->finishFrame();
        EXPECT_EQ(differingBytes(expected, headless.screen), 0u);
        EXPECT_EQ(answers, expectedAnswers);
    }
}

// A frame recorded twice over: the second recording starts empty, and each frame is written once.
TEST_F(DrawFrame, EachFrameWritesOnlyItsOwnCalls) {
    std::vector<bool> answers;
    const std::vector<std::uint8_t> expected = screenAfter(5, 0, answers);
    headless.screen = background;
    draw->beginFrame();
    paint(6);
    draw->beginFrame(); // the calls of an unfinished frame are dropped
    paint(5);
    draw->finishFrame();
    draw->finishFrame(); // nothing left to write
    EXPECT_EQ(differingBytes(expected, headless.screen), 0u);
}

TEST_F(DrawFrame, SkippedAndDiscardedFramesWriteNothingButStillAnswer) {
    std::vector<bool> expectedAnswers;
    screenAfter(8, 0, expectedAnswers);
    for (bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discardFrame" : "skipDrawing");
        headless.screen = background;
        draw->skipDrawing = !discard;
        draw->beginFrame();
        EXPECT_EQ(paint(8), expectedAnswers);
        if (discard)
            draw->discardFrame();
        else
            draw->finishFrame();
        EXPECT_FALSE(draw->recording());
        EXPECT_EQ(differingBytes(background, headless.screen), 0u);
        draw->skipDrawing = false;
    }
    // Drawing resumes with the next frame.
    draw->beginFrame();
    draw->clear();
    draw->finishFrame();
    EXPECT_EQ(pixel(640, 360) & 0x00FFFFFFu, 0u);
}

} // namespace

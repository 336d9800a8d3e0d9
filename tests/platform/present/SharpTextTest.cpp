// Texts in a window larger than the buffer: rasterised again at the picture's scale, in the box
// the buffer-size text would fill enlarged, on both present paths; at the buffer's own size the
// frame is the buffer with the buffer-size images blended over it, as it always was.
#include "platform/present/Letterbox.h"
#include "platform/present/SdlFonts.h"
#include "platform/present/SdlTextCache.h"
#include "platform/sdl/SdlKit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SampleText {
    const char* name;
    int x, y; // buffer pixels, the cell's top-left
    int height, weight;
    std::uint32_t argb;
    const char* text;
};

// The HUD's and the menus' kinds of text: sizes, weights, a half-transparent one, an accent that
// reaches above the ascent, descenders.
const SampleText kSamples[] = {
    {"HUD line", 40, 30, 24, 800, 0xFF00FF00, "Lives: 3"},
    {"menu item", 500, 300, 30, 1000, 0xFFFFFFFF, "Options"},
    {"footer", 200, 600, 20, 800, 0xFFB4FF00, "Press any key to continue"},
    {"small print", 900, 680, 14, 800, 0xFFFFFFFF, "High Scores"},
    {"light and half-transparent", 700, 150, 17, 400, 0x80FFFFFF, "half-transparent"},
    {"accent above the ascent", 100, 400, 30, 100, 0xFFFFFF00, "\xC3\x81rbol gq"},
};

class TextKit {
  public:
    explicit TextKit(const char* path) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("KAVORYN_PRESENT", path, 1);
        kit = std::make_unique<SdlKit>();
        int w = 1280, h = 720;
        opened = kit->openScreen(w, h);
        unsetenv("KAVORYN_PRESENT");
        if (opened)
            std::fill(kit->screenBuffer(), kit->screenBuffer() + 1280 * 720 * 4, std::uint8_t(0));
    }
    // Two frames: the first takes in the resize, and a window surface made anew by the events
    // after a present would read back blank.
    void resize(int w, int h) {
        SDL_SetWindowSize(kit->sdlWindow(), w, h);
        kit->update();
        kit->update();
    }
    // The whole output after a frame that drew only sample.
    std::vector<std::uint32_t> show(const SampleText& sample, int& w, int& h) {
        kit->setFont("Tahoma", sample.height, sample.weight);
        kit->drawText(sample.x, sample.y, sample.argb, sample.text);
        EXPECT_TRUE(kit->update());
        std::vector<std::uint32_t> pixels;
        EXPECT_TRUE(kit->activePresenter()->readBack(pixels, w, h));
        return pixels;
    }

    std::unique_ptr<SdlKit> kit;
    bool opened = false;
};

// Left, top, right and bottom edges (exclusive) of the lit pixels on a black picture.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};
Box inkOf(const std::vector<std::uint32_t>& pixels, int w, int h) {
    Box b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[std::size_t(y) * w + x] != 0) {
                b.left = std::min(b.left, x), b.right = std::max(b.right, x + 1);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

// Whether the picture inside box is a buffer-size picture enlarged by whole pixels: every
// factor x factor block of one colour.
bool blocky(const std::vector<std::uint32_t>& pixels, int w, const Box& box, int factor) {
    for (int y = box.top - box.top % factor; y + factor <= box.bottom; y += factor)
        for (int x = box.left - box.left % factor; x + factor <= box.right; x += factor)
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    if (pixels[std::size_t(y + dy) * w + x + dx] != pixels[std::size_t(y) * w + x])
                        return false;
    return true;
}

TEST(SharpTexts, EnlargedTextsFillTheBufferBoxTimesTheScaleAndAreNotEnlargedPixels) {
    const struct { int w, h; } sizes[] = {{2560, 1440}, {1920, 1080}, {1600, 900}};
    for (const char* path : {"software", "gpu"}) {
        TextKit k(path);
        ASSERT_TRUE(k.opened);
        k.kit->update(); // the game's first update comes before anything is drawn
        for (const SampleText& sample : kSamples) {
            int w1 = 0, h1 = 0;
            k.resize(1280, 720);
            const std::vector<std::uint32_t> atBufferSize = k.show(sample, w1, h1);
            const Box one = inkOf(atBufferSize, w1, h1);
            ASSERT_FALSE(one.empty()) << sample.name;
            for (const auto& size : sizes) {
                SCOPED_TRACE(std::string(path) + ", " + sample.name + " at " + std::to_string(size.w) + "x" +
                             std::to_string(size.h));
                k.resize(size.w, size.h);
                int w = 0, h = 0;
                const std::vector<std::uint32_t> shown = k.show(sample, w, h);
                ASSERT_EQ(w, size.w);
                ASSERT_EQ(h, size.h);
                const Letterbox box(1280, 720, w, h);
                const double sx = double(box.width) / 1280, sy = double(box.height) / 720;
                // The ink, not just the image. The buffer-size ink's edge rows and columns say only
                // that the outline ends somewhere inside them, so the enlarged edge may lie up to a
                // buffer pixel (scaled) off the scaled edge, and half an output pixel more for its own.
                const Box scaled = inkOf(shown, w, h);
                EXPECT_NEAR(scaled.left, box.x + one.left * sx, sx + 0.5);
                EXPECT_NEAR(scaled.right, box.x + one.right * sx, sx + 0.5);
                EXPECT_NEAR(scaled.top, box.y + one.top * sy, sy + 0.5);
                EXPECT_NEAR(scaled.bottom, box.y + one.bottom * sy, sy + 0.5);
                if (size.w == 2560)
                    EXPECT_FALSE(blocky(shown, w, scaled, 2)) << "the 1x text doubled, not redrawn";
            }
        }
    }
}

TEST(SharpTexts, AtTheBufferSizeTheFrameIsTheBufferWithBufferSizeTextsBlendedOver) {
    // The plain composition: each text rasterised at buffer size by a cache of its own and
    // blitted over a copy of the buffer at its cell's place.
    std::vector<std::uint8_t> buffer(std::size_t(1280) * 720 * 4);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = std::uint8_t(i * 7 / 5);
    std::vector<std::uint32_t> expected(std::size_t(1280) * 720);
    ASSERT_EQ(TTF_Init(), 0);
    {
        SdlFonts fonts;
        SdlTextCache cache;
        std::vector<std::uint8_t> copy = buffer;
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(copy.data(), 1280, 720, 32, 1280 * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
        for (const SampleText& s : kSamples) {
            const SdlFonts::SizedFont* sized = fonts.open("Tahoma", s.height, s.weight >= 600);
            ASSERT_NE(sized, nullptr);
            const SdlTextCache::Entry* image =
                cache.get(nullptr, sized->font, std::to_string(s.height) + 'w' + std::to_string(s.weight),
                          s.argb, s.text);
            ASSERT_NE(image, nullptr);
            SDL_Rect where = {s.x, s.y + sized->topOffset - image->baselineShift, image->width,
                              image->height};
            SDL_BlitSurface(image->surface, nullptr, target, &where);
        }
        SDL_FreeSurface(target);
        for (std::size_t p = 0; p < expected.size(); ++p)
            expected[p] =
                (std::uint32_t(copy[p * 4 + 2]) << 16) | (std::uint32_t(copy[p * 4 + 1]) << 8) | copy[p * 4];
    }
    TTF_Quit();
    for (const char* path : {"software", "gpu"}) {
        SCOPED_TRACE(path);
        TextKit k(path);
        ASSERT_TRUE(k.opened);
        k.kit->update();
        // Through a larger window first, so the enlarged images exist and must not be the ones used.
        for (const auto& size : {std::make_pair(2560, 1440), std::make_pair(1280, 720)}) {
            k.resize(size.first, size.second);
            std::copy(buffer.begin(), buffer.end(), k.kit->screenBuffer());
            for (const SampleText& s : kSamples) {
                k.kit->setFont("Tahoma", s.height, s.weight);
                k.kit->drawText(s.x, s.y, s.argb, s.text);
            }
            ASSERT_TRUE(k.kit->update());
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), k.kit->screenBuffer()))
                << "texts are laid over the picture, never into the game's buffer";
        }
        std::vector<std::uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(k.kit->activePresenter()->readBack(shown, w, h));
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 720);
        std::size_t differ = 0;
        for (std::size_t p = 0; p < shown.size(); ++p)
            differ += shown[p] != expected[p];
        EXPECT_EQ(differ, 0u) << "pixels differ from the buffer with the texts blitted over it";
    }
}

} // namespace

namespace {

TEST(SharpTexts, ATextMadeForTheSizeBeforeAResizeFillsItsBoxInTheNewPicture) {
    // The kit rasterises a frame's texts for the picture it knew; the window may have changed
    // size by the time the frame is composed.
    TextKit k("software");
    ASSERT_TRUE(k.opened);
    k.kit->update();
    k.resize(2560, 1440);
    ASSERT_EQ(TTF_Init(), 0);
    {
        SdlFonts fonts;
        SdlTextCache cache;
        const SdlFonts::SizedFont* sized = fonts.open("Tahoma", 30, true);
        ASSERT_NE(sized, nullptr);
        const SdlTextCache::Entry* stale = cache.getScaled(nullptr, *sized, fonts.resizable(*sized), "T30b",
                                                           0xFFFFFFFF, "Options", 1280, 720, 1920, 1080);
        ASSERT_NE(stale, nullptr);
        const std::vector<std::uint8_t> black(std::size_t(1280) * 720 * 4, 0);
        const int x = 500, y = 300;
        ASSERT_TRUE(k.kit->activePresenter()->present(black.data(), {{x, y, stale}}));
        std::vector<std::uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(k.kit->activePresenter()->readBack(shown, w, h));
        ASSERT_EQ(w, 2560);
        const Box ink = inkOf(shown, w, h);
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.left, 2 * x);
        EXPECT_GE(ink.top, 2 * y);
        EXPECT_LE(ink.right, 2 * (x + stale->bufferWidth));
        EXPECT_LE(ink.bottom, 2 * (y + stale->bufferHeight));
        EXPECT_GT(ink.right - ink.left, stale->width)
            << "scaled into the new picture's box, not drawn at 1920 x 1080's";
    }
    TTF_Quit();
}

} // namespace

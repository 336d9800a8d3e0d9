// Faces found through fontconfig, sized by Windows-style cell height, and rasterised texts
// cached so the same text is not rendered every frame.
#include "platform/present/SdlFonts.h"
#include "platform/present/SdlTextCache.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Expectations that depend on this font's own metrics or path are made only where the file exists.
const char* const kWineTahoma = "/usr/share/wine/fonts/tahoma.ttf";

// SDL_ttf is started and stopped around each test. Tests that keep their SdlFonts as a local lose
// it before TearDown, so its fonts go while the library is still running.
class SdlTextTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
};

TEST_F(SdlTextTest, TahomaResolvesToWinesFontAndUnknownFacesToASansFallback) {
    SdlFonts fonts;
    if (std::filesystem::exists(kWineTahoma)) {
        EXPECT_EQ(fonts.fileForFace("Tahoma"), kWineTahoma);
        EXPECT_EQ(fonts.fileForFace("tahoma"), kWineTahoma) << "face names are not case-sensitive";
    }
    const std::string fallback = fonts.fileForFace("No Such Face 12345");
    ASSERT_FALSE(fallback.empty()) << "some sans face is always found";
    // Where DejaVu Sans is installed the fallback must be exactly that file; elsewhere any
    // non-empty path will do.
    if (std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        EXPECT_EQ(fallback, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    }
    EXPECT_NE(fonts.open("No Such Face 12345", 20, false), nullptr);
}

TEST_F(SdlTextTest, TahomaCellHeightsGiveWindowsPointSizes) {
    if (!std::filesystem::exists(kWineTahoma))
        GTEST_SKIP() << "fonts-wine is not installed";
    SdlFonts fonts;
    // Tahoma's cell is 1.207 em, so a Windows cell height h shows an em of about 0.83 h.
    const int cases[][2] = {{14, 12}, {20, 17}, {24, 20}, {30, 25}, {40, 33}};
    // c[0] is the cell height and c[1] the point size, rounded to the nearest: 20 / 1.207 is 16.6
    // and gives 17, while 40 / 1.207 is 33.1 and gives 33. Bold must not change the size.
    for (const auto& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c[0]));
        for (bool bold : {false, true}) {
            const SdlFonts::SizedFont* sized = fonts.open("Tahoma", c[0], bold);
            ASSERT_NE(sized, nullptr);
            EXPECT_EQ(sized->pointSize, c[1]);
            EXPECT_EQ((TTF_GetFontStyle(sized->font) & TTF_STYLE_BOLD) != 0, bold);
        }
    }
}

TEST_F(SdlTextTest, FallbackFaceFillsTheCellHeight) {
    SdlFonts fonts;
    for (int height : {12, 16, 20, 24, 30, 48}) {
        SCOPED_TRACE("height " + std::to_string(height));
        const SdlFonts::SizedFont* sized = fonts.open("No Such Face 12345", height, false);
        ASSERT_NE(sized, nullptr);
        // Point sizes are whole numbers and cannot meet every height exactly, so the font's height
        // together with its top offset may miss the cell by one pixel.
        EXPECT_NEAR(TTF_FontHeight(sized->font) + sized->topOffset, height, 1);
    }
}

TEST_F(SdlTextTest, SameOpenGivesTheSameFontAndBadHeightsGiveNone) {
    SdlFonts fonts;
    // The handle belongs to the SdlFonts object, which hands out the same pointer again for the
    // same face, height and weight; callers do not free it.
    const SdlFonts::SizedFont* a = fonts.open("Tahoma", 20, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(fonts.open("Tahoma", 20, false), a);
    EXPECT_NE(fonts.open("Tahoma", 20, true), a);
    EXPECT_EQ(fonts.open("Tahoma", 0, false), nullptr);
    EXPECT_EQ(fonts.open("Tahoma", -5, false), nullptr);
}

class SdlTextCacheTest : public SdlTextTest {
  protected:
    void SetUp() override {
        SdlTextTest::SetUp();
        // A software renderer drawing into a small memory surface gives the cache real textures
        // without a window.
        target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(target);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        fonts = std::make_unique<SdlFonts>();
        font = fonts->open("Tahoma", 20, false)->font;
    }
    // The order matters. Textures go before the renderer that made them, fonts before SDL_ttf
    // stops, and the renderer before the surface it draws into. The cache is a member that
    // outlives this call, so it has to be emptied here, not left to its destructor.
    void TearDown() override {
        cache.clear();
        fonts.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(target);
        SdlTextTest::TearDown();
    }
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlFonts> fonts;
    TTF_Font* font = nullptr;
    SdlTextCache cache;
};

TEST_F(SdlTextCacheTest, SameTextFontAndColourIsRasterisedOnce) {
    const SdlTextCache::Entry* first = cache.get(renderer, font, "T20", 0xFF00FF00, "Score: 100");
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->width, 0);
    EXPECT_GT(first->height, 0);
    // The texture is kept for comparison because its address tells whether a text was rasterised
    // anew.
    const SDL_Texture* texture = first->texture;
    EXPECT_EQ(cache.get(renderer, font, "T20", 0xFF00FF00, "Score: 100")->texture, texture);
    EXPECT_EQ(cache.size(), 1u);
    // Any difference in text, colour or font is a texture of its own.
    EXPECT_NE(cache.get(renderer, font, "T20", 0xFF00FF00, "Score: 101")->texture, texture);
    EXPECT_NE(cache.get(renderer, font, "T20", 0xFFB4FF00, "Score: 100")->texture, texture);
    // The font handle is the same as before and just the key differs, so the cache tells fonts
    // apart by the key string. Callers must give different fonts different keys.
    EXPECT_NE(cache.get(renderer, font, "T24", 0xFF00FF00, "Score: 100")->texture, texture);
    EXPECT_EQ(cache.size(), 4u);
    // Nothing is stored for the empty text either, as the unchanged size shows, so callers have to
    // expect null.
    EXPECT_EQ(cache.get(renderer, font, "T20", 0xFF00FF00, ""), nullptr) << "empty text has no image";
    EXPECT_EQ(cache.size(), 4u);
}

TEST_F(SdlTextCacheTest, TextsNotDrawnForAWhileAreEvicted) {
    ASSERT_NE(cache.get(renderer, font, "T20", 0xFF00FF00, "kept"), nullptr);
    ASSERT_NE(cache.get(renderer, font, "T20", 0xFF00FF00, "dropped"), nullptr);
    // The loop runs past the eviction limit. "dropped" was last asked for before it began, whereas
    // "kept" is asked for in every frame and so never grows old.
    for (long frame = 0; frame < SdlTextCache::kEvictAfterFrames + 61; ++frame) {
        cache.get(renderer, font, "T20", 0xFF00FF00, "kept"); // drawn every frame
        // Age is counted in frames ended, so the test needs no waiting.
        cache.endFrame();
    }
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(cache.get(renderer, font, "T20", 0xFF00FF00, "kept"), nullptr);
}

TEST_F(SdlTextCacheTest, EnlargedImagesFillTheBufferBoxTimesTheScaleOncePerPictureSize) {
    const SdlFonts::SizedFont* sized = fonts->open("Tahoma", 24, true);
    ASSERT_NE(sized, nullptr);
    SdlFonts::ResizableFont* resizable = fonts->resizable(*sized);
    ASSERT_NE(resizable, nullptr);
    EXPECT_EQ(fonts->resizable(*sized), resizable) << "one handle per face and style";
    const struct {
        const char* text;
        int pictureWidth, pictureHeight;
    } cases[] = {
        {"Lives: 3", 2560, 1440},
        {"Lives: 3", 1920, 1080},
        {"Press any key to continue", 2560, 1440},
        {"Press any key to continue", 1600, 900},
        {"\xC3\x81rbol gq", 3840, 2160},
        {"AVATAR Ty We Yo", 1366, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " for " + std::to_string(c.pictureWidth) + "x" +
                     std::to_string(c.pictureHeight));
        // With no renderer the image is kept as a surface, not a texture. This entry is read again
        // after getScaled has added its own, so entries must stay where they are as the cache
        // grows.
        const SdlTextCache::Entry* one = cache.get(nullptr, sized->font, "T24b", 0xFFFFFFFF, c.text);
        ASSERT_NE(one, nullptr);
        // Counted once the buffer-size image is in, so the growth of one checked at the end is the
        // enlarged image alone. A repeated text at another picture size still adds one.
        const std::size_t before = cache.size();
        const SdlTextCache::Entry* scaled =
            cache.getScaled(nullptr, *sized, resizable, "T24b", 0xFFFFFFFF, c.text, 1280, 720, c.pictureWidth,
                            c.pictureHeight);
        ASSERT_NE(scaled, nullptr);
        EXPECT_TRUE(scaled->atOutputScale());
        EXPECT_FALSE(one->atOutputScale());
        EXPECT_EQ(scaled->bufferWidth, one->width);
        EXPECT_EQ(scaled->bufferHeight, one->height);
        // The size must be the nearest whole pixel: an image 50 wide for a 1366 wide picture comes
        // to 53.36, so 53 passes and 54 does not.
        EXPECT_NEAR(scaled->width, one->width * c.pictureWidth / 1280.0, 0.5);
        EXPECT_NEAR(scaled->height, one->height * c.pictureHeight / 720.0, 0.5);
        EXPECT_EQ(scaled->baselineShift, one->baselineShift) << "placed by the buffer-size image's cell";
        ASSERT_NE(scaled->surface, nullptr);
        EXPECT_EQ(scaled->surface->w, scaled->width);
        EXPECT_EQ(scaled->surface->h, scaled->height);
        EXPECT_EQ(cache.getScaled(nullptr, *sized, resizable, "T24b", 0xFFFFFFFF, c.text, 1280, 720,
                                  c.pictureWidth, c.pictureHeight),
                  scaled)
            << "made once for a picture size";
        EXPECT_EQ(cache.size(), before + 1);
    }
    EXPECT_EQ(cache.getScaled(nullptr, *sized, resizable, "T24b", 0xFFFFFFFF, "", 1280, 720, 2560, 1440),
              nullptr);
    // Without a resizable font there is nothing to enlarge from, and the answer is null, as it is
    // for empty text.
    EXPECT_EQ(cache.getScaled(nullptr, *sized, nullptr, "T24b", 0xFFFFFFFF, "x", 1280, 720, 2560, 1440),
              nullptr);
}

TEST_F(SdlTextCacheTest, BaselineShiftFollowsGlyphsAboveTheAscent) {
    EXPECT_EQ(SdlTextCache::baselineShift(font, "Score: 100"), 0);
    EXPECT_GT(SdlTextCache::baselineShift(font, "\xC3\x81"), 0) << "A with an acute accent";
    // The shift depends on the glyph that rises highest, not on where it stands, so plain letters
    // around it change nothing.
    EXPECT_EQ(SdlTextCache::baselineShift(font, "\xC3\x81"), SdlTextCache::baselineShift(font, "x\xC3\x81y"));
    // 0xFF never occurs in UTF-8, and 0xC3 announces a second byte that the string's end cuts off,
    // so decoding must stop at the terminator.
    EXPECT_EQ(SdlTextCache::baselineShift(font, "\xFF\xC3"), 0) << "malformed UTF-8 is harmless";
}

} // namespace

/*
 * Draws into the plain byte buffer of a headless kit and reads the result back pixel by pixel. The
 * fixture supplies the kit, a game holding the images and a ready Draw; drawing calls write to the
 * kit's buffer, and pixel() and at() look into that same memory. Two tests drop the fixture's Draw
 * and build their own, because the screen is opened and the grid laid out in the constructor. Many
 * checks look where a bad index would land: in a row-by-row buffer a write past the right edge
 * turns up at the start of the next row.
 */
#include "render/DrawFixture.h"

#include "objects/Player.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
// Comparing a whole pixel with this needs byte 3 to be zero too. clear() keeps byte 3 and
// blitOpaque() copies the image's alpha into it, so after an opaque blit a cleared pixel reads
// 0xFF000000, not this value.
constexpr std::uint32_t kBlack = 0x00000000;

class DrawTest : public DrawFixture {};

TEST_F(DrawTest, ConstructorOpensTheScreenAndBuildsTheGrid) {
    EXPECT_EQ(headless.screenWidth, 1280);
    EXPECT_EQ(headless.screenHeight, 720);
    // Draw holds a raw pointer into the kit's vector, so the tests see each write without a copy,
    // and the vector must not reallocate while that Draw is in use.
    EXPECT_EQ(draw->screen, headless.screen.data());
    // Points 0 to 50 of a row span the screen's width and two more lie beyond it; likewise rows 0
    // to 33 span the height, with two more below.
    EXPECT_EQ(draw->gridPoints.size(), 53u * 36u);
    EXPECT_EQ(draw->maxGridOffset, 20);
    EXPECT_EQ(draw->hudColumns, 8);
    EXPECT_EQ(draw->cameraX, 0.0f);
    EXPECT_EQ(draw->game, game);
}

// A kit that makes a smaller screen than asked for and says so.
class HalfSizeKit : public HeadlessKit {
  public:
    // Both sizes are references, so the halved values reach the caller as well as the base class,
    // which makes its buffer to match: 1280 x 720 becomes 640 x 360.
    bool openScreen(int& width, int& height) override {
        width /= 2;
        height /= 2;
        return HeadlessKit::openScreen(width, height);
    }
};

TEST_F(DrawTest, GridIsBuiltFromTheSizeTheKitReportsBack) {
    // The fixture's Draw goes first, while its own kit is still installed.
    draw.reset();
    HalfSizeKit half;
    installKit(&half);
    Draw small(game);
    EXPECT_EQ(small.width, 640);
    EXPECT_EQ(small.height, 360);
    EXPECT_EQ(small.screen, half.screen.data());
    ASSERT_EQ(small.gridPoints.size(), 1908u);
    // Points are stored row after row, 53 to a row: index 50 is column 50 of row 0, and 33 * 53
    // starts row 33. The number of points stays at 1908 on the smaller screen; only their spacing
    // shrinks, here to 640 / 50 = 12.8 across.
    EXPECT_EQ(small.gridPoints[50].restX, 640.0f);
    EXPECT_EQ(small.gridPoints[33 * 53].restY, 360.0f);
    // The kit is installed by address and half is a local, so the fixture's kit has to be back
    // before this test ends.
    installKit(&headless);
}

TEST_F(DrawTest, FailedScreenLeavesNoBufferNoGridAndDrawsNothing) {
    draw.reset();
    // Must be set before the constructor runs, since that is where the screen is opened.
    headless.failOpenScreen = true;
    Draw failed(game);
    EXPECT_EQ(failed.screen, nullptr);
    EXPECT_TRUE(failed.gridPoints.empty());
    EXPECT_EQ(failed.maxGridOffset, 0);
    // The program ends at its first frame update; until then nothing may write anywhere.
    const int image = game->add(makeImage(4, 4, positionColour));
    // Fully opaque, so a blend has something to write and cannot pass merely because the image is
    // transparent.
    const std::uint8_t pixels[4] = {1, 2, 3, 255};
    // With a null screen, getting through these calls without a crash is the check; setPixel also
    // reports the refusal through its result.
    failed.clear();
    failed.blitAlpha(0, 0, 1, 1, pixels);
    failed.blitOpaque(0, 0, 1, 1, pixels);
    failed.drawSprite(0, 0, 4, 4, image, 0.5f, 0);
    failed.relaxGrid(1.0f);
    failed.drawGrid(nullptr);
    EXPECT_FALSE(failed.setPixel(0, 0, 1, 2, 3));
}

TEST_F(DrawTest, SetPixelRefusesPointsOffScreen) {
    struct Case {
        int x, y;
        bool written;
    } cases[] = {{0, 0, true},    {1279, 719, true}, {1280, 0, false}, {-1, 0, false},
                 {0, 720, false}, {0, -1, false},    {640, 360, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        // None of the three colour bytes written below equals 0x77, so each byte that is written
        // shows up in the count.
        fillScreen(0x77);
        EXPECT_EQ(draw->setPixel(c.x, c.y, 0x30, 0x20, 0x10), c.written);
        if (c.written) {
            EXPECT_EQ(pixel(c.x, c.y), 0x77302010u); // byte 3 keeps its value
        }
        // Counting over the whole buffer also catches a write to the wrong place: (1280, 0) has
        // the same buffer index as (0, 1).
        std::size_t changed = 0;
        for (std::uint8_t byte : headless.screen)
            changed += byte != 0x77;
        EXPECT_EQ(changed, c.written ? 3u : 0u);
    }
}

TEST_F(DrawTest, LineLeavesOutItsEndPixelAndDrawsNothingBackwards) {
    // The first member ends up in byte 0, so this colour reads back as 0x00302010. setPixel takes
    // its three values the other way round, with the first going to byte 2.
    const LineColour colour{0x10, 0x20, 0x30};
    struct Case {
        const char* name;
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {"rightward", 10, 5, 20, 5, {}},
        {"leftward", 20, 5, 10, 5, {}},
        {"downward", 7, 3, 7, 6, {{7, 3}, {7, 4}, {7, 5}}},
        {"upward", 7, 6, 7, 3, {}},
        {"a point", 4, 4, 4, 4, {}},
        {"across the left edge", -3, 2, 2, 2, {{0, 2}, {1, 2}}},
    };
    // Fills the list of the first case, so "rightward" must stay at index 0. Column 20 is missing
    // because the end pixel is left out.
    for (int x = 10; x < 20; ++x)
        cases[0].pixels.push_back({x, 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw->clear();
        // The result is true even for lines that draw nothing or are partly off screen, so it does
        // not tell whether a pixel was written.
        EXPECT_TRUE(draw->drawLine(c.x0, c.y0, c.x1, c.y1, colour));
        std::size_t coloured = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                coloured += pixel(x, y) != kBlack;
        EXPECT_EQ(coloured, c.pixels.size());
        for (auto [x, y] : c.pixels)
            EXPECT_EQ(pixel(x, y), 0x00302010u) << "at " << x << ", " << y;
    }
}

TEST_F(DrawTest, ClearBlacksEveryPixelButLeavesByteThree) {
    // The pattern never puts zero in a byte 3: those bytes are 28k + 22 modulo 256, which is never
    // a multiple of 4. Clearing one by mistake would therefore always show.
    for (std::size_t i = 0; i < headless.screen.size(); ++i)
        headless.screen[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::vector<std::uint8_t> before = headless.screen;
    draw->clear();
    for (std::size_t i = 0; i < headless.screen.size(); ++i) {
        const std::uint8_t expected = i % 4 == 3 ? before[i] : 0;
        // Compared by hand and stopped at the first difference, as a broken clear() could
        // otherwise report millions of bytes.
        if (headless.screen[i] != expected) {
            ADD_FAILURE() << "byte " << i << ": expected " << int(expected) << ", got "
                          << int(headless.screen[i]);
            break;
        }
    }
}

TEST_F(DrawTest, BlitAlphaRoundsItsPositionHalfUp) {
    const std::uint8_t onePixel[4] = {0, 0, 200, 255};
    // Half up means the floor of x + 0.5. The case -0.5 tells it from rounding halves away from
    // zero, which would give -1 and draw nothing.
    struct Case {
        float x;
        int column;
    } cases[] = {{0.5f, 1}, {-0.5f, 0}, {0.49f, 0}, {1.5f, 2}, {2.4999f, 2}, {1278.6f, 1279}};
    for (const Case& c : cases) {
        SCOPED_TRACE("x = " + std::to_string(c.x));
        draw->clear();
        // The row is rounded the same way, 10.5 to 11, which is why row 11 is searched.
        draw->blitAlpha(c.x, 10.5f, 1, 1, onePixel);
        for (int x = 0; x < 1280; ++x)
            EXPECT_EQ(pixel(x, 11), x == c.column ? 0x00C80000u : kBlack) << "column " << x;
    }
}

TEST_F(DrawTest, BlitAlphaBlendsAndTruncates) {
    // The result is screen x (255 - alpha) / 255 + image x alpha / 255, cut to a whole number.
    // 100.39 and 87.45 would come out the same if rounded; the row expecting 126 is the one that
    // tells truncation apart, and reordering the float arithmetic may change it.
    struct Case {
        const char* name;
        std::uint8_t screen, image, alpha, result;
    } cases[] = {
        {"alpha 128 over black: 200 x 128 / 255 = 100.39", 0, 200, 128, 100},
        {"alpha 0 never changes the screen", 90, 200, 0, 90},
        {"alpha 255 replaces", 90, 7, 255, 7},
        {"white under half alpha", 255, 0, 128, 126}, // 255 x 127 / 255 = 127 - float error, truncated
        {"alpha 64 mixes", 100, 50, 64, 87},          // 74.90 + 12.55 = 87.45
        {"alpha 1 over white barely moves", 255, 0, 1, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillScreen(c.screen);
        const std::uint8_t image[4] = {c.image, c.image, c.image, c.alpha};
        draw->blitAlpha(3, 4, 1, 1, image);
        const std::uint8_t* p = at(3, 4);
        EXPECT_EQ(int(p[0]), c.result);
        EXPECT_EQ(int(p[1]), c.result);
        EXPECT_EQ(int(p[2]), c.result);
        EXPECT_EQ(int(p[3]), c.screen) << "byte 3 is not the blend's";
    }
}

TEST_F(DrawTest, BlitAlphaSkipsOffScreenPixelsOfAPartlyVisibleImage) {
    auto image = makeImage(4, 3, positionColour);
    draw->blitAlpha(1278, 718, 4, 3, image->pixels.get());
    EXPECT_EQ(pixel(1278, 718), 0x00010000u);
    EXPECT_EQ(pixel(1279, 719), 0x00010101u);
    // Source column 2 of row 0 falls on (1280, 718), whose buffer index is that of (0, 719).
    EXPECT_EQ(pixel(0, 719), kBlack) << "no wrap into the next row";
    draw->clear();
    // Two columns and one row are cut off, so screen (0, 0) shows source column 2, row 1.
    draw->blitAlpha(-2, -1, 4, 3, image->pixels.get());
    EXPECT_EQ(pixel(0, 0), 0x00010102u);
    EXPECT_EQ(pixel(1, 1), 0x00010203u);
    // Source column 1 of row 2 falls on (-1, 1), which shares its index with this pixel.
    EXPECT_EQ(pixel(1279, 0), kBlack);
}

TEST_F(DrawTest, BlitOpaqueClipsAtTheRightAndBottom) {
    auto image = makeImage(20, 10, positionColour);
    draw->blitOpaque(1270, 715, 20, 10, image->pixels.get());
    // Only 1280 - 1270 = 10 columns and 720 - 715 = 5 rows fit. The 0xFF on top is the image's
    // alpha, copied here although blitAlpha leaves byte 3 alone.
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 10; ++column)
            ASSERT_EQ(pixel(1270 + column, 715 + row), 0xFF010000u | row << 8 | column)
                << column << ", " << row;
    EXPECT_EQ(pixel(1269, 715), kBlack);
    EXPECT_EQ(pixel(0, 716), kBlack) << "no wrap into the next row";
}

TEST_F(DrawTest, BlitOpaqueCopiesAWholeScreenImage) {
    auto image = makeImage(1280, 720, [](int c, int r) {
        return Bgra{std::uint8_t(c), std::uint8_t(r), 9, 255};
    });
    draw->blitOpaque(0, 0, 1280, 720, image->pixels.get());
    // The image is exactly as large as the screen, so both buffers have the same layout and can be
    // compared in one go, byte 3 included.
    EXPECT_EQ(0, std::memcmp(headless.screen.data(), image->pixels.get(), headless.screen.size()));
}

TEST_F(DrawTest, BlitOpaqueAboveOrLeftOfTheScreenWritesOnlyWhatIsVisible) {
    auto image = makeImage(20, 10, positionColour);
    fillScreen(0);
    draw->blitOpaque(-10, -4, 20, 10, image->pixels.get());
    EXPECT_EQ(pixel(0, 0), 0xFF01040Au); // image column 10, row 4
    EXPECT_EQ(pixel(9, 5), 0xFF010913u);
    EXPECT_EQ(pixel(10, 0), kBlack);
    EXPECT_EQ(pixel(0, 6), kBlack);
    // Source columns 0 to 9 lie at x = -10 to -1, whose indices belong to the last ten columns of
    // the row above.
    for (int y = 0; y < 720; ++y)
        for (int x = 1270; x < 1280; ++x)
            ASSERT_EQ(pixel(x, y), kBlack) << "wrapped to " << x << ", " << y;
}

TEST_F(DrawTest, SpriteAtAngleZeroIsAPlainBlendAtTheRoundedPosition) {
    // The last column has alpha 0 and must leave the screen black, which shows that the sprite is
    // blended and not copied.
    const int image = game->add(makeImage(5, 3, [](int c, int r) {
        return Bgra{std::uint8_t(c), std::uint8_t(r), 1, std::uint8_t(c == 4 ? 0 : 255)};
    }));
    fillScreen(0);
    draw->drawSprite(100.4f, 50.5f, 5, 3, image, 0.0f, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(pixel(100 + c, 51 + r), c == 4 ? kBlack : (0x00010000u | r << 8 | c)) << c << ", " << r;
    EXPECT_EQ(pixel(100, 50), kBlack);
}

TEST_F(DrawTest, SpriteTurnedByHalfPiMovesColumnsToRows) {
    const int image = game->add(makeImage(32, 32, positionColour));
    const float halfPi = 1.5707963267948966f; // the float nearest pi / 2
    draw->drawSprite(200.0f, 100.0f, 32, 32, image, halfPi, 0);
    // The turn is about the box's centre, 16 pixels in from (200, 100). A source offset (c - 16, r
    // - 16) becomes (16 - r, c - 16), so pixel (0, 0) goes to (232, 100). Offsets run from -16 to
    // 15 and one axis is negated, so the turned sprite covers x = 201 to 232, one column further
    // right than the unturned one.
    const int cx = 216, cy = 116;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            ASSERT_EQ(pixel(cx + 16 - r, cy + c - 16), 0x00010000u | r << 8 | c)
                << "source " << c << ", " << r;
}

TEST_F(DrawTest, SpritePartlyOffTheLeftEdgeDrawsItsVisibleColumns) {
    const int image = game->add(makeImage(32, 32, positionColour));
    struct Case {
        // The position is rounded before clipping: -31.6 becomes -32 and hides all 32 columns,
        // while -31 leaves one.
        float x;
        int firstVisibleColumn; // 32: nothing is drawn
    } cases[] = {{-10.0f, 10}, {-31.0f, 31}, {-32.0f, 32}, {-31.6f, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE("x = " + std::to_string(c.x));
        draw->clear();
        draw->drawSprite(c.x, 100.0f, 32, 32, image, 0.0f, 0);
        for (int r = 0; r < 32; ++r) {
            for (int column = c.firstVisibleColumn; column < 32; ++column)
                ASSERT_EQ(pixel(column - c.firstVisibleColumn, 100 + r), 0x00010000u | r << 8 | column);
            // The first column right of the visible part: at x = -10 it is column 22.
            ASSERT_EQ(pixel(32 - c.firstVisibleColumn, 100 + r), kBlack);
            // The rows start at 99 because a pixel at (-1, 100) shares its index with (1279, 99),
            // one row up.
            for (int x = 1270; x < 1280; ++x)
                ASSERT_EQ(pixel(x, 99 + r), kBlack) << "wrapped to " << x;
        }
    }
}

TEST_F(DrawTest, SpriteOfACutAssetDrawsTheGivenFrameReadRowAfterRow) {
    auto strip = makeImage(128, 4, positionColour);
    strip->cutFrames();
    const int image = game->add(strip);
    // Each of the strip's 32 frames is 4 x 4 pixels, so frame 5 begins at strip column 20.
    draw->drawSprite(10, 10, 4, 4, image, 0.0f, 5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(pixel(10 + c, 10 + r), 0x00010000u | r << 8 | (20 + c));
    // A trail particle's 2 x 2 box reads the frame's first four pixels: its top row.
    draw->clear();
    // Frame 31 begins at strip column 124, or 0x7C. Pixels are taken in sequence and broken into
    // rows by the box's width, so the third one, 0x7E, opens the box's second row.
    draw->drawSprite(10, 10, 2, 2, image, 0.0f, 31);
    EXPECT_EQ(pixel(10, 10), 0x0001007Cu);
    EXPECT_EQ(pixel(11, 10), 0x0001007Du);
    EXPECT_EQ(pixel(10, 11), 0x0001007Eu);
    EXPECT_EQ(pixel(11, 11), 0x0001007Fu);
}

TEST_F(DrawTest, SpriteReadsOnlyThePixelsItsImageHas) {
    const int small = game->add(makeImage(8, 8, positionColour));
    auto strip = makeImage(128, 4, positionColour);
    strip->cutFrames();
    const int cut = game->add(strip);
    struct Case {
        const char* name;
        int image, box, frame;
        float angle;
        int drawnPixels;
    } cases[] = {
        {"an 8 x 8 image in a 32 x 32 box: its 64 pixels, two box rows", small, 32, 0, 0.0f, 64},
        {"the same, turned", small, 32, 0, 0.3f, 64},
        {"the blank asset", 0, 32, 0, 0.0f, 0},
        {"a frame of 16 pixels in an 8 x 8 box", cut, 8, 3, 0.0f, 16},
        {"a frame that was never cut", cut, 4, 32, 0.0f, 0},
        {"a negative frame", cut, 4, -1, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw->clear();
        draw->drawSprite(300, 300, c.box, c.box, c.image, c.angle, c.frame);
        int drawn = 0;
        // The window leaves room for the turned box: its centre is (316, 316) and its corners are
        // about 23 pixels away.
        for (int y = 250; y < 350; ++y)
            for (int x = 250; x < 350; ++x)
                drawn += pixel(x, y) != kBlack;
        if (c.angle == 0.0f)
            EXPECT_EQ(drawn, c.drawnPixels);
        else
            EXPECT_LE(drawn, c.drawnPixels); // forward mapping may land two pixels on one
        // Picks out the unturned 8 x 8 image. Its pixel 63, column 7 of row 7, is at box column 63
        // % 32 = 31, box row 63 / 32 = 1.
        if (c.drawnPixels == 64 && c.angle == 0.0f) {
            EXPECT_EQ(pixel(300 + 31, 301), 0x00010000u | 7 << 8 | 7) << "pixel 63 ends the second box row";
            EXPECT_EQ(pixel(300, 302), kBlack);
        }
    }
}

TEST_F(DrawTest, CameraCentresOnThePlayerThenTrailsIt) {
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    draw->cameraX = 12.0f;
    draw->previousCameraX = 5.0f;
    draw->centreOn(player);
    EXPECT_EQ(draw->cameraX, 0.0f);
    EXPECT_EQ(draw->cameraY, 0.0f);
    EXPECT_EQ(draw->previousCameraX, 5.0f) << "centreOn leaves the previous offset alone";
    player->x = 740.0f;
    player->y = 310.0f;
    // The player is now 100 right of and 50 above the screen's centre, and the camera takes two
    // fifths of that with the sign turned: -40 and 20.
    draw->followPlayer(player);
    EXPECT_EQ(draw->cameraX, -40.0f);
    EXPECT_EQ(draw->cameraY, 20.0f);
    EXPECT_EQ(draw->previousCameraX, 0.0f);
    EXPECT_EQ(draw->previousCameraY, 0.0f);
    // The second call shows the order inside followPlayer: the current offset, -40, is saved as
    // the previous one before a new one is worked out.
    draw->followPlayer(player);
    EXPECT_EQ(draw->previousCameraX, -40.0f);
}

TEST_F(DrawTest, SetGameReplacesTheModeSpritesComeFrom) {
    auto other = std::make_shared<SpriteGame>();
    const int image = other->add(makeImage(2, 2, positionColour));
    draw->setGame(other);
    EXPECT_EQ(draw->game, other);
    // The image number comes from the new game's list, so the right pixel can only appear if
    // drawSprite looks images up there.
    draw->drawSprite(0, 0, 2, 2, image, 0.0f, 0);
    EXPECT_EQ(pixel(1, 1), 0x00010101u);
}
} // namespace

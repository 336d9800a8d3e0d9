/*
 * Checks loading a PNG into an Asset and cutting a strip into 32 frames of 4 x 4 pixels. The load
 * tests write real files into an empty folder and read back bytes, or look at the message boxes
 * the headless kit recorded. The cutting tests need no files: strip() makes an image whose pixels
 * carry their own coordinates, and source() reads these back from a frame, so a wrongly cut tile
 * shows where it came from.
 */
#include "render/Asset.h"
#include "support/KitFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {
class AssetTest : public KitFixture {
  protected:
    // Writes a w x h PNG whose pixel (column, row) has the given red, green, blue, alpha.
    static void writePng(const std::string& path, int w, int h,
                         const std::function<void(int, int, std::uint8_t rgba[4])>& colour) {
        // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine, which is
        // what the colour callback is promised.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        // Rows are stepped by the surface's pitch, as SDL may pad them beyond w * 4 bytes.
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
                colour(column, row, static_cast<std::uint8_t*>(s->pixels) + row * s->pitch + column * 4);
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }

    // An image in memory whose pixel (column, row) holds blue = column, green = row.
    static Asset strip(int w, int h) {
        // The coordinates are stored in single bytes, so width and height may be at most 256 for
        // them to stay distinct; the widest strip used here is 128. Alpha is 255 throughout, which
        // is how source() tells a copied pixel from a hole.
        Asset a;
        a.width = w;
        a.height = h;
        a.pixels.reset(new std::uint8_t[std::size_t(w) * h * 4]);
        for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column) {
                std::uint8_t* p = a.pixels.get() + (std::size_t(row) * w + column) * 4;
                p[0] = std::uint8_t(column);
                p[1] = std::uint8_t(row);
                p[2] = 7;
                p[3] = 255;
            }
        return a;
    }

    // Where frame f's pixel (column, row) came from, or (-1, -1) for a transparent hole.
    static std::pair<int, int> source(const Asset& a, int f, int column, int row) {
        // A frame is 4 pixels wide whatever the image was, so its rows are 4 pixels apart.
        const std::uint8_t* p = a.frames[f].get() + (row * 4 + column) * 4;
        if (p[3] == 0)
            return {-1, -1};
        return {p[0], p[1]};
    }
};

// Such an empty asset is also cut in the short-strip test below, as the row without an image.
TEST_F(AssetTest, NewAssetIsEmpty) {
    Asset a;
    EXPECT_EQ(a.pixels, nullptr);
    EXPECT_TRUE(a.frames.empty());
    EXPECT_EQ(a.width + a.height + a.frameCount + a.index, 0);
    EXPECT_EQ(a.getName(), "");
}

// The channels get different values, so swapped bytes cannot go unnoticed. The colours must also
// come through unscaled: blue 30 at alpha 200 stays 30.
TEST_F(AssetTest, LoadReadsAPngAsBlueGreenRedAlpha) {
    enterEmptyFolder();
    writePng("tiny.png", 3, 2, [](int column, int row, std::uint8_t rgba[4]) {
        rgba[0] = std::uint8_t(10 + column); // red
        rgba[1] = std::uint8_t(20 + row);    // green
        rgba[2] = 30;                        // blue
        rgba[3] = column == 2 ? 0 : 200;
    });
    Asset a;
    ASSERT_TRUE(a.load("tiny.png", "tiny", 4));
    EXPECT_EQ(a.getName(), "tiny");
    EXPECT_EQ(a.index, 4);
    ASSERT_EQ(a.width, 3);
    ASSERT_EQ(a.height, 2);
    // Loading does not cut; frames appear only after cutFrames().
    EXPECT_EQ(a.frameCount, 0);
    EXPECT_TRUE(headless.boxes.empty());
    const std::uint8_t* p = a.pixels.get() + (1 * 3 + 1) * 4; // column 1, row 1
    EXPECT_EQ(int(p[0]), 30);
    EXPECT_EQ(int(p[1]), 21);
    EXPECT_EQ(int(p[2]), 11);
    EXPECT_EQ(int(p[3]), 200);
    // The pixel at column 2 of row 0 was written with alpha 0, so transparency survives the file.
    EXPECT_EQ(int(a.pixels[(0 * 3 + 2) * 4 + 3]), 0);
}

TEST_F(AssetTest, FailedLoadShowsTheErrorBoxAndKeepsNameAndIndex) {
    enterEmptyFolder();
    const std::string notAPng = "images/not-a-png.png";
    // The folder has to exist first, because an ofstream creates a file but not its directory.
    std::filesystem::create_directory("images");
    { std::ofstream("images/not-a-png.png") << "plain text"; }
    // A missing file and a file that is no image must end the same way, with one box naming the
    // path.
    for (const std::string& path : {std::string("images/missing.png"), notAPng}) {
        SCOPED_TRACE(path);
        // Emptied in each round, so the count of one box below belongs to this load alone.
        headless.boxes.clear();
        Asset a;
        EXPECT_FALSE(a.load(path, "missing", 3));
        EXPECT_EQ(a.getName(), "missing");
        EXPECT_EQ(a.index, 3);
        EXPECT_EQ(a.pixels, nullptr);
        EXPECT_EQ(a.width, 0);
        ASSERT_EQ(headless.boxes.size(), 1u);
        EXPECT_EQ(headless.boxes[0].text, "Unable to load '" + path + "'. \n\n Kavoryn will now close.");
        EXPECT_EQ(headless.boxes[0].title, "Error Loading");
        EXPECT_EQ(headless.boxes[0].buttons, MessageButtons::Ok);
        EXPECT_FALSE(headless.closed) << "closing is the caller's decision";
    }
}

TEST_F(AssetTest, CutFramesTakesTilesAlongEachBandThenTheNext) {
    struct Case {
        int w, h;
    } cases[] = {{128, 4}, {64, 8}, {32, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Asset a = strip(c.w, c.h);
        EXPECT_TRUE(a.cutFrames());
        // Cutting replaces the image's size with that of a frame, so the expected positions below
        // are worked out from c.w and not from a.width.
        EXPECT_EQ(a.width, 4);
        EXPECT_EQ(a.height, 4);
        EXPECT_EQ(a.frameCount, 32);
        ASSERT_EQ(a.frames.size(), 32u);
        // Frame f comes from column f % perBand * 4 and row f / perBand * 4. In the 64 x 8 image a
        // band holds 16 tiles, so frame 17 starts at column 4, row 4.
        const int perBand = c.w / 4;
        for (int f = 0; f < 32; ++f)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column)
                    ASSERT_EQ(source(a, f, column, row),
                              std::make_pair(f % perBand * 4 + column, f / perBand * 4 + row))
                        << "frame " << f;
    }
    // The two named in the design: frame 31 of the 128 x 4 strip, frame 16 of the 64 x 8 one.
    Asset wide = strip(128, 4), square = strip(64, 8);
    wide.cutFrames();
    square.cutFrames();
    EXPECT_EQ(source(wide, 31, 0, 0), std::make_pair(124, 0));
    EXPECT_EQ(source(wide, 31, 3, 3), std::make_pair(127, 3));
    EXPECT_EQ(source(square, 16, 0, 0), std::make_pair(0, 4));
    EXPECT_EQ(source(square, 16, 3, 3), std::make_pair(3, 7));
}

TEST_F(AssetTest, CutFramesOfAShortStripLeavesTheMissingTilesTransparent) {
    struct Case {
        const char* name;
        int w, h;
        int fullFrames; // frames taken whole from the image; the rest (but any partial one) are holes
    } cases[] = {
        {"ten tiles", 40, 4, 10},
        {"a width that is not a whole number of tiles", 6, 4, 1},
        {"a strip lower than a tile", 8, 2, 0},
        {"no image at all", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row with width 0 uses an asset without pixels, so cutting must cope with a null
        // image.
        Asset a = c.w ? strip(c.w, c.h) : Asset();
        a.cutFrames();
        // The number of frames stays 32 however small the image is, so a frame index below 32 is
        // valid for a short strip too.
        ASSERT_EQ(a.frames.size(), 32u);
        for (int f = 0; f < 32; ++f)
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 4; ++column) {
                    // Tile f starts at column 4 f of the first band, or in a band below the image.
                    const int x = f * 4 + column;
                    // For the width of 6, frame 1 has image columns 4 and 5 and then two columns
                    // of holes. For the height of 2, the lower two rows of a tile are holes.
                    const bool exists = f * 4 < c.w && x < c.w && row < c.h;
                    const auto expected = exists ? std::make_pair(x, row) : std::make_pair(-1, -1);
                    ASSERT_EQ(source(a, f, column, row), expected)
                        << "frame " << f << " pixel " << column << ", " << row;
                }
        // A tile is whole if its last pixel, column 3 of row 3, came from the image. The strip of
        // height 2 has no such pixel, so none of its frames count.
        int whole = 0;
        for (int f = 0; f < 32; ++f)
            whole += source(a, f, 3, 3).first >= 0;
        EXPECT_EQ(whole, c.fullFrames);
    }
}
} // namespace

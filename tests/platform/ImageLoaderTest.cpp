// PNGs must arrive as the screen's B,G,R,A bytes, rows from the top, and bad files must be
// refused without crashing or touching the caller's outputs.
#include "platform/ImageLoader.h"
#include "support/KitFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

class ImageLoaderTest : public KitFixture {
protected:
    // Writes a PNG of width x height pixels given as 0xAARRGGBB, rows from the top.
    static void writePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch)[x] =
                    argb[std::size_t(y) * width + x];
        ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    static std::vector<char> readAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeAll(const std::string& path, const std::vector<char>& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
};

TEST_F(ImageLoaderTest, PixelsComeBackAsBgraRowsFromTheTop) {
    enterEmptyFolder();
    // Distinct channels and alphas, and a height unlike the width, so swaps and flips show.
    const std::vector<std::uint32_t> argb = {0xFF112233, 0x80445566, 0x00778899,
                                             0xFFAABBCC, 0x40DDEEFF, 0xFF010203};
    writePng("small.png", 3, 2, argb);
    std::unique_ptr<std::uint8_t[]> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(loadPngFile("small.png", pixels, w, h));
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        SCOPED_TRACE("pixel " + std::to_string(i));
        EXPECT_EQ(pixels[i * 4 + 0], std::uint8_t(argb[i]));       // blue
        EXPECT_EQ(pixels[i * 4 + 1], std::uint8_t(argb[i] >> 8));  // green
        EXPECT_EQ(pixels[i * 4 + 2], std::uint8_t(argb[i] >> 16)); // red
        EXPECT_EQ(pixels[i * 4 + 3], std::uint8_t(argb[i] >> 24)); // alpha
    }
}

TEST_F(ImageLoaderTest, WideImageWithPaddedSurfaceRowsComesBackUnpadded) {
    enterEmptyFolder();
    // 5 pixels of RGB24 would pad; through ARGB8888 this checks the row copy on an odd width.
    const int w0 = 5, h0 = 3;
    std::vector<std::uint32_t> argb(w0 * h0);
    for (int i = 0; i < w0 * h0; ++i) argb[i] = 0xFF000000u | std::uint32_t(i * 0x0A0B0C);
    writePng("odd.png", w0, h0, argb);
    std::unique_ptr<std::uint8_t[]> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(loadPngFile("odd.png", pixels, w, h));
    ASSERT_EQ(w, w0);
    ASSERT_EQ(h, h0);
    for (int i = 0; i < w0 * h0; ++i)
        EXPECT_EQ(pixels[i * 4 + 2], std::uint8_t(argb[i] >> 16)) << "pixel " << i;
}

TEST_F(ImageLoaderTest, BadFilesAreRefusedAndLeaveTheOutputsAlone) {
    enterEmptyFolder();
    writePng("good.png", 4, 4, std::vector<std::uint32_t>(16, 0xFF00FF00));
    const std::vector<char> good = readAll("good.png");
    ASSERT_GT(good.size(), 40u);
    writeAll("empty.png", {});
    writeAll("truncated.png", std::vector<char>(good.begin(), good.begin() + good.size() / 2));
    writeAll("header-only.png", std::vector<char>(good.begin(), good.begin() + 8));
    writeAll("text.png", std::vector<char>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_SaveBMP(bmp, "image.png"), 0); // a real image, but not a PNG
    SDL_FreeSurface(bmp);

    for (const char* name : {"missing.png", "empty.png", "truncated.png", "header-only.png", "text.png", "image.png", "."}) {
        SCOPED_TRACE(name);
        std::unique_ptr<std::uint8_t[]> pixels;
        int w = -7, h = -9;
        EXPECT_FALSE(loadPngFile(name, pixels, w, h));
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -9);
    }
}

TEST_F(ImageLoaderTest, KitsLoadImagesThroughTheSameLoader) {
    enterEmptyFolder();
    writePng("one.png", 1, 1, {0xFF102030});
    std::unique_ptr<std::uint8_t[]> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(kit().loadImage("one.png", pixels, w, h));
    EXPECT_EQ(pixels[0], 0x30);
    EXPECT_EQ(pixels[2], 0x10);
    EXPECT_FALSE(kit().loadImage("none.png", pixels, w, h));
}

} // namespace

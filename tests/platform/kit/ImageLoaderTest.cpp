// PNGs must arrive as the screen's B,G,R,A bytes, rows from the top, and bad files must be
// refused without crashing or touching the caller's outputs; oversized ones before any pixel
// memory is taken.
#include "platform/kit/ImageLoader.h"
#include "support/KitFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::vector<char>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (24 - 8 * i));
}

// SDL's allocations pass through here while a test watches: the largest request is noted, and
// one beyond 64 MB is refused rather than made, so a loader that would take gigabytes fails the
// test quickly instead of swapping. Everything else goes to SDL's own functions.
struct SdlAllocationWatch {
    static inline SDL_malloc_func realMalloc;
    static inline SDL_calloc_func realCalloc;
    static inline SDL_realloc_func realRealloc;
    static inline SDL_free_func realFree;
    static inline std::atomic<std::size_t> largest{0};
    static constexpr std::size_t kRefusedAbove = std::size_t(64) << 20;

    static bool note(std::size_t size) {
        std::size_t seen = largest.load();
        while (size > seen && !largest.compare_exchange_weak(seen, size)) {
        }
        return size <= kRefusedAbove;
    }
    static void* watchedMalloc(size_t size) { return note(size) ? realMalloc(size) : nullptr; }
    static void* watchedCalloc(size_t count, size_t size) {
        return count != 0 && size > kRefusedAbove / count ? (note(kRefusedAbove + 1), nullptr)
                                                          : (note(count * size), realCalloc(count, size));
    }
    static void* watchedRealloc(void* memory, size_t size) {
        return note(size) ? realRealloc(memory, size) : nullptr;
    }

    SdlAllocationWatch() {
        SDL_GetMemoryFunctions(&realMalloc, &realCalloc, &realRealloc, &realFree);
        largest = 0;
        SDL_SetMemoryFunctions(watchedMalloc, watchedCalloc, watchedRealloc, realFree);
    }
    ~SdlAllocationWatch() { SDL_SetMemoryFunctions(realMalloc, realCalloc, realRealloc, realFree); }
};

class ImageLoaderTest : public KitFixture {
  protected:
    // Writes a PNG of width x height pixels given as 0xAARRGGBB, rows from the top.
    static void writePng(const std::string& path, int width, int height,
                         const std::vector<std::uint32_t>& argb) {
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
    // The file is refused and the caller's pixels, width and height are left as they were.
    static void expectRefused(const char* name) {
        std::unique_ptr<std::uint8_t[]> pixels;
        int w = -7, h = -9;
        EXPECT_FALSE(loadPngFile(name, pixels, w, h));
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -9);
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
    for (int i = 0; i < w0 * h0; ++i)
        argb[i] = 0xFF000000u | std::uint32_t(i * 0x0A0B0C);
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
    // Whole image data, then a chunk that claims more bytes than the file still holds.
    std::vector<char> cut(good.begin(), good.end() - 12);
    for (char c : {'\0', '\0', '\0', 'd', 't', 'E', 'X', 't', 'a', 'b'})
        cut.push_back(c);
    writeAll("cut-in-a-last-chunk.png", cut);
    // Whole image data, but the file stops before its IEND chunk.
    writeAll("no-end.png", std::vector<char>(good.begin(), good.end() - 12));
    // Image data that claims 1.3 GB: SDL_image's reader would churn through it for a second or more.
    std::vector<char> claims = good;
    const std::size_t idat = std::string(good.begin(), good.end()).find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    putBigEndian(claims, idat - 4, 0x50000000u);
    writeAll("claims-too-much.png", claims);
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_EQ(SDL_SaveBMP(bmp, "image.png"), 0); // a real image, but not a PNG
    SDL_FreeSurface(bmp);

    for (const char* name :
         {"missing.png", "empty.png", "truncated.png", "header-only.png", "text.png", "image.png", ".",
          "cut-in-a-last-chunk.png", "no-end.png", "claims-too-much.png"}) {
        SCOPED_TRACE(name);
        expectRefused(name);
    }
}

TEST_F(ImageLoaderTest, SizeLimits) {
    const struct {
        std::uint32_t width, height;
        bool allowed;
    } cases[] = {
        {1, 1, true},          {16384, 1, true},        {1, 16384, true},
        {16385, 1, false},     {1, 16385, false},       {16384, 4096, true},
        {4096, 16384, true},   {16384, 4097, false},    {8193, 8192, false},
        {8192, 8192, true},    {0, 1, false},           {1, 0, false},
        {60000, 60000, false}, {0x80000000u, 1, false}, {0xFFFFFFFFu, 0xFFFFFFFFu, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(imageSizeAllowed(c.width, c.height), c.allowed);
    }
}

TEST_F(ImageLoaderTest, OversizedImagesAreRefusedBeforeAnyPixelMemoryIsTaken) {
    enterEmptyFolder();
    // Real, complete images just beyond a side, and one just within it.
    writePng("wide.png", 16385, 1, std::vector<std::uint32_t>(16385, 0xFF102030));
    writePng("tall.png", 1, 16385, std::vector<std::uint32_t>(16385, 0xFF102030));
    writePng("widest.png", 16384, 1, std::vector<std::uint32_t>(16384, 0xFF102030));
    // Headers forged to declare huge images over a tiny real one, with their checksums right, so
    // only the declared size is wrong.
    writePng("tiny.png", 1, 1, {0xFF102030});
    const std::vector<char> tiny = readAll("tiny.png");
    ASSERT_GT(tiny.size(), 33u);
    ASSERT_EQ(std::string(tiny.data() + 12, 4), "IHDR");
    const struct {
        const char* name;
        std::uint32_t width, height;
    } forged[] = {{"forged-60000.png", 60000, 60000},
                  {"forged-20000.png", 20000, 20000},
                  {"forged-area.png", 16384, 4097}};
    for (const auto& f : forged) {
        std::vector<char> bytes = tiny;
        putBigEndian(bytes, 16, f.width);
        putBigEndian(bytes, 20, f.height);
        putBigEndian(bytes, 29, crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 12, 17));
        writeAll(f.name, bytes);
    }

    SdlAllocationWatch watch;
    for (const char* name :
         {"wide.png", "tall.png", "forged-60000.png", "forged-20000.png", "forged-area.png"}) {
        SCOPED_TRACE(name);
        SdlAllocationWatch::largest = 0;
        expectRefused(name);
        EXPECT_LT(SdlAllocationWatch::largest.load(), std::size_t(1) << 20) << "bytes asked of SDL at once";
    }
    std::unique_ptr<std::uint8_t[]> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(loadPngFile("widest.png", pixels, w, h));
    EXPECT_EQ(w, 16384);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(pixels[16383 * 4 + 2], 0x10);
}

TEST_F(ImageLoaderTest, ImagesInMemoryLoadLikeFiles) {
    enterEmptyFolder();
    writePng("two.png", 2, 1, {0xFF102030, 0x80405060});
    const std::vector<char> bytes = readAll("two.png");
    std::unique_ptr<std::uint8_t[]> fromFile, fromMemory;
    int fw = 0, fh = 0, mw = 0, mh = 0;
    ASSERT_TRUE(loadPngFile("two.png", fromFile, fw, fh));
    ASSERT_TRUE(
        loadPngBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), fromMemory, mw, mh));
    EXPECT_EQ(mw, fw);
    EXPECT_EQ(mh, fh);
    EXPECT_EQ(std::vector<std::uint8_t>(fromMemory.get(), fromMemory.get() + 8),
              std::vector<std::uint8_t>(fromFile.get(), fromFile.get() + 8));
    // Empty and cut-short memory is refused like an empty or truncated file.
    EXPECT_FALSE(loadPngBytes(nullptr, 0, fromMemory, mw, mh));
    EXPECT_FALSE(loadPngBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), 20, fromMemory, mw, mh));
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

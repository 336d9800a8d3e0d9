// The browser build decodes PNG with stb_image; the desktop with SDL_image. The game's pictures
// (and so every screen hash) are the same in both only if the two give the same bytes: held here
// for every image the game ships and for the PNG kinds a future image could be saved as, and the
// files the desktop refuses are refused too.
#include "platform/kit/StbPngDecoder.h"
#include "platform/kit/ImageLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the same PNG bytes through both decoders and compares success, size and every pixel byte.
// Input comes from the shipped data folder, from PNGs built in memory by `makePng`, and from
// damaged copies of those. `withSdl` and `withStb` bring each decoder's result into one `Decoded`
// shape, and `expectSameDecoding` compares the two. That comparison also passes when both refuse,
// so each test first asserts what the SDL side must do with its input.
Bytes readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The size starts at -1, which no decoded image can have, so a decoder that writes the size before
// refusing a file is noticed.
struct Decoded {
    bool ok = false;
    int width = -1, height = -1;
    Bytes pixels;
};

// The pixels are copied only on success, because after a refusal the size is still -1 and the
// pointer holds nothing to copy.
Decoded withSdl(const Bytes& png) {
    Decoded d;
    std::unique_ptr<std::uint8_t[]> pixels;
    d.ok = loadPngBytes(png.data(), png.size(), pixels, d.width, d.height);
    if (d.ok)
        d.pixels.assign(pixels.get(), pixels.get() + std::size_t(d.width) * d.height * 4);
    return d;
}

Decoded withStb(const Bytes& png) {
    Decoded d;
    std::unique_ptr<std::uint8_t[]> pixels;
    d.ok = decodePngWithStb(png.data(), png.size(), pixels, d.width, d.height);
    if (d.ok)
        d.pixels.assign(pixels.get(), pixels.get() + std::size_t(d.width) * d.height * 4);
    return d;
}

// Both decoders give the same answer, and where they decode, the same bytes; says where not.
void expectSameDecoding(const Bytes& png) {
    const Decoded sdl = withSdl(png), stb = withStb(png);
    // A failed `ASSERT` leaves only this helper; the calling loop goes on to its next image.
    ASSERT_EQ(stb.ok, sdl.ok);
    if (!sdl.ok) {
        EXPECT_EQ(stb.width, -1) << "a refused file must leave the size alone";
        return;
    }
    ASSERT_EQ(stb.width, sdl.width);
    ASSERT_EQ(stb.height, sdl.height);
    // `differing++` runs only where bytes differ, so it counts every mismatch, while `first` is
    // set only at the count's step from 0 to 1. Byte 13, for example, is reported as pixel 3,
    // channel 1.
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < sdl.pixels.size(); ++i)
        if (stb.pixels[i] != sdl.pixels[i] && differing++ == 0)
            first = i;
    EXPECT_EQ(differing, 0u) << "first at byte " << first << " (pixel " << first / 4 << ", channel "
                             << first % 4 << "): SDL_image " << int(sdl.pixels[first]) << ", stb "
                             << int(stb.pixels[first]);
}

// --- a small PNG writer, so the test can make the kinds of PNG no tool here saves ---

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // `0u - (crc & 1u)` is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBig(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (24 - 8 * i)));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
    // The length counts the data alone, while the checksum covers type and data. That is why
    // `start` is taken after the length has been written.
    putBig(png, std::uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBig(png, crc32(png.data() + start, png.size() - start));
}

// zlib with stored blocks: any rows, no compressor needed.
Bytes zlibStored(const Bytes& raw) {
    Bytes z = {0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the final block that a deflate stream
    // must end with.
    do {
        // A stored block holds its length in 16 bits, so longer input is split at 65535 bytes.
        const std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // Length, then its complement, low byte first. The 7 x 5 RGBA picture has 5 * (28 + 1) =
        // 145 raw bytes, written as 91 00 6E FF.
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which ends a zlib stream. It is stored high byte first,
    // unlike the block lengths.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBig(z, b << 16 | a);
    return z;
}

// rowBytes bytes per row (without the filter byte), made by sample(row, byte).
template <class Sample>
Bytes makePng(int width, int height, int depth, int colourType, std::size_t rowBytes, Sample sample,
              const Bytes& palette = {}, const Bytes& transparency = {}) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig(header, std::uint32_t(width));
    putBig(header, std::uint32_t(height));
    // The three zeros are the compression method, the filter method and no interlacing.
    header.insert(header.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, 0});
    chunk(png, "IHDR", header);
    // The order matters: a PNG palette must come before its transparency table, and both before
    // the image data.
    if (!palette.empty())
        chunk(png, "PLTE", palette);
    if (!transparency.empty())
        chunk(png, "tRNS", transparency);
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (std::size_t x = 0; x < rowBytes; ++x)
            raw.push_back(sample(y, x));
    }
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", {});
    return png;
}

std::uint8_t noise(int y, std::size_t x) {
    // A fixed formula, so a failure repeats exactly. For y = 1, x = 2 it is (131 + 142 + 2) * 29 =
    // 7975, which becomes 39 as a byte.
    return std::uint8_t((y * 131 + int(x) * 71 + (int(x) * y) % 17) * 29);
}

} // namespace

TEST(StbPngDecoder, EveryImageTheGameShipsDecodesToTheSameBytes) {
    // Counted so that an empty or wrong folder fails the test instead of passing with nothing
    // compared.
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KAVORYN_DATA_DIR)) {
        if (entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().string());
        const Bytes png = readAll(entry.path());
        ASSERT_TRUE(withSdl(png).ok) << "the game's own image must load";
        expectSameDecoding(png);
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no images found under " << KAVORYN_DATA_DIR;
}

TEST(StbPngDecoder, OtherPngKindsDecodeToTheSameBytes) {
    const int w = 7, h = 5; // odd sizes: sub-byte rows end mid-byte
    // All 256 entries are filled, so any byte from `noise` is a valid index. Entry 100 is (100,
    // 155, 44), the last being 300 cut to a byte.
    Bytes palette;
    for (int i = 0; i < 256; ++i)
        palette.insert(palette.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3)});
    // Deliberately shorter than the palette. The picture using it has indices 0 to 8, so 0 to 5
    // take these alphas and 6 to 8 have none listed, which PNG defines as opaque.
    const Bytes alphas = {0, 64, 128, 200, 255, 17};
    // Row bytes are rounded up to whole bytes: seven pixels take 4 bytes at 4 bits, 2 at 2 bits
    // and 1 at 1 bit. The colour key is three 16-bit values of 0x20, matched by the first pixel of
    // row 1. The 2-bit palette has 12 bytes, the four colours two bits can select.
    const struct {
        const char* name;
        Bytes png;
    } cases[] = {
        {"RGBA, 8 bits", makePng(w, h, 8, 6, w * 4, noise)},
        {"RGB, 8 bits", makePng(w, h, 8, 2, w * 3, noise)},
        {"RGB with a colour key",
         makePng(w, h, 8, 2, w * 3,
                 [](int y, std::size_t x) { return x < 3 && y == 1 ? std::uint8_t(0x20) : noise(y, x); }, {},
                 {0, 0x20, 0, 0x20, 0, 0x20})},
        {"grey, 8 bits", makePng(w, h, 8, 0, w, noise)},
        {"grey and alpha, 8 bits", makePng(w, h, 8, 4, w * 2, noise)},
        {"grey, 4 bits", makePng(w, h, 4, 0, (w + 1) / 2, noise)},
        {"grey, 1 bit", makePng(w, h, 1, 0, 1, noise)},
        {"palette, 8 bits", makePng(w, h, 8, 3, w, noise, palette)},
        {"palette with alphas",
         makePng(
             w, h, 8, 3, w, [](int y, std::size_t x) { return std::uint8_t((y * w + int(x)) % 9); }, palette,
             alphas)},
        {"palette, 2 bits",
         makePng(w, h, 2, 3, (w + 3) / 4, noise, Bytes(palette.begin(), palette.begin() + 12))},
        {"RGBA, 16 bits", makePng(w, h, 16, 6, w * 8, noise)},
        {"RGB, 16 bits", makePng(w, h, 16, 2, w * 6, noise)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(withSdl(c.png).ok) << "the test's own PNG must be valid";
        expectSameDecoding(c.png);
    }
}

TEST(StbPngDecoder, FilesTheDesktopRefusesAreRefused) {
    const Bytes good = makePng(4, 4, 8, 6, 16, noise);
    // The PNG is taken by value, so `good` stays intact for the other cases. A chunk's checksum
    // does not cover its length, so it needs no update here.
    auto withLength = [](Bytes png, std::size_t chunkAt, std::uint32_t length) {
        for (int i = 0; i < 4; ++i)
            png[chunkAt + std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
        return png;
    };
    auto sized = [](std::uint32_t width, std::uint32_t height) {
        Bytes png = makePng(1, 1, 8, 6, 4, noise);
        // Width starts at byte 16, after the 8-byte signature and the header chunk's 4-byte length
        // and 4-byte type; height follows at 20.
        for (int i = 0; i < 4; ++i) {
            png[16 + std::size_t(i)] = std::uint8_t(width >> (24 - 8 * i));
            png[20 + std::size_t(i)] = std::uint8_t(height >> (24 - 8 * i));
        }
        return png;
    };
    // The last 12 bytes are the whole IEND chunk: length, type and checksum, with no data. The
    // chunk put in its place declares 100 bytes, since 'd' is 0x64, but only two follow.
    Bytes cut(good.begin(), good.end() - 12);
    for (char c : {'\0', '\0', '\0', 'd', 't', 'E', 'X', 't', 'a', 'b'})
        cut.push_back(std::uint8_t(c));
    // Offset 8 + 25 skips the signature and the whole header chunk (4 + 4 + 13 + 4 bytes) and
    // lands on the length of the image data.
    const struct {
        const char* name;
        Bytes png;
    } cases[] = {
        {"empty", {}},
        {"signature only", Bytes(good.begin(), good.begin() + 8)},
        {"half a file", Bytes(good.begin(), good.begin() + long(good.size() / 2))},
        {"no IEND", Bytes(good.begin(), good.end() - 12)},
        {"a last chunk cut short", cut},
        {"image data claiming 1.3 GB", withLength(good, 8 + 25, 0x50000000u)},
        {"a side beyond the limit", sized(16385, 1)},
        {"no pixels", sized(0, 4)},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', ' ', 'a', 't', ' ', 'a', 'l', 'l', '.',
                  '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(withSdl(c.png).ok) << "the case must be one the desktop refuses";
        expectSameDecoding(c.png);
    }
}

#include "platform/kit/ImageLoader.h"

#include "platform/files/DataRoot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>

namespace {

// The width and height a PNG declares: its first chunk must be IHDR (libpng refuses anything
// else), at bytes 8..32 after the signature. Leaves the stream where it was.
bool declaredSize(SDL_RWops* rw, std::uint32_t& width, std::uint32_t& height) {
    const Sint64 start = SDL_RWtell(rw);
    std::uint8_t header[24];
    const bool read = SDL_RWread(rw, header, 1, sizeof header) == sizeof header;
    SDL_RWseek(rw, start, RW_SEEK_SET);
    if (!read || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    auto bigEndian = [](const std::uint8_t* b) {
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    };
    width = bigEndian(header + 16);
    height = bigEndian(header + 20);
    return true;
}

// Whether the chunks after the signature run whole, one after another, up to an IEND inside the
// stream. SDL_image's reader ignores a short read, so past the end of a stream libpng reads its
// stale buffer again: a chunk that claims more bytes than the file holds had it churn for up to a
// minute, and a file that stops without IEND can have it read the last chunk for ever. Leaves the
// stream where it was.
bool chunksEndInsideStream(SDL_RWops* rw) {
    const Sint64 start = SDL_RWtell(rw), end = SDL_RWsize(rw);
    if (start < 0 || end < 0) return false;
    bool ended = false;
    for (Sint64 at = start + 8; !ended;) {
        std::uint8_t head[8];
        if (SDL_RWseek(rw, at, RW_SEEK_SET) != at || SDL_RWread(rw, head, 1, sizeof head) != sizeof head) break;
        const std::uint32_t length = std::uint32_t(head[0]) << 24 | std::uint32_t(head[1]) << 16 |
                                     std::uint32_t(head[2]) << 8 | head[3];
        // Length, type, data and checksum.
        const Sint64 next = at + 12 + Sint64(length);
        if (length > 0x7FFFFFFFu || next > end) break;
        ended = std::memcmp(head + 4, "IEND", 4) == 0;
        at = next;
    }
    SDL_RWseek(rw, start, RW_SEEK_SET);
    return ended;
}

// Decodes from rw and closes it, whatever happens.
bool loadPng(SDL_RWops* rw, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height) {
    if (!rw) return false;
    std::uint32_t declaredWidth = 0, declaredHeight = 0;
    // IMG_LoadTyped_RW detects the format from the bytes whatever type it is told, so a BMP or
    // JPEG named .png would load; the signature check refuses everything but a PNG. The size
    // check comes before the decoder, which allocates and zeroes the whole surface first.
    const bool wanted = IMG_isPNG(rw) && declaredSize(rw, declaredWidth, declaredHeight) &&
                        imageSizeAllowed(declaredWidth, declaredHeight) && chunksEndInsideStream(rw);
    SDL_Surface* loaded = wanted ? IMG_LoadPNG_RW(rw) : nullptr;
    SDL_RWclose(rw);
    if (!loaded) return false;
    // ARGB8888 is B,G,R,A in memory on little-endian: the screen's byte order.
    SDL_Surface* bgra = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!bgra) return false;
    const int w = bgra->w, h = bgra->h;
    if (w <= 0 || h <= 0) {
        SDL_FreeSurface(bgra);
        return false;
    }
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[std::size_t(w) * h * 4]);
    SDL_LockSurface(bgra);
    // Surface rows may be padded (pitch); the game's images never are.
    for (int row = 0; row < h; ++row)
        std::memcpy(out.get() + std::size_t(row) * w * 4, static_cast<const std::uint8_t*>(bgra->pixels) + std::size_t(row) * bgra->pitch,
                    std::size_t(w) * 4);
    SDL_UnlockSurface(bgra);
    SDL_FreeSurface(bgra);
    pixels = std::move(out);
    width = w;
    height = h;
    return true;
}

} // namespace

bool loadPngFile(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height) {
    return loadPng(SDL_RWFromFile(dataFile(path).c_str(), "rb"), pixels, width, height);
}

bool loadPngBytes(const std::uint8_t* data, std::size_t size, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                  int& height) {
    if (data == nullptr || size == 0 || size > std::size_t(INT_MAX)) return false;
    return loadPng(SDL_RWFromConstMem(data, int(size)), pixels, width, height);
}
